#pragma once

#include <memory>
#include <string>

#include "archive/archive.h"

// An archive named on a tool's command line. Unlike the player, which reads whatever demo.dat
// holds, a tool refuses a file that does not start with the marker and a whole main header
// ("PATH: not an archive"), so that an empty or foreign file is not listed as an archive of no
// entries. Throws std::runtime_error naming
// the file, with the system's reason where there is one; the file is noted as an input.
std::unique_ptr<Archive> OpenArchive(const std::string& path);

// What the file's end cut off, for a warning after the listing ("PATH: cut short ..."), or an
// empty text when the directory is whole.
std::string CutShort(const std::string& path, const Archive& archive);
