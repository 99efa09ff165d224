#pragma once

#include "platform/d3d8_types.h"
#include "script/show_services.h"
#include "tools/common/archive_writer.h"

// Opens the player's display off screen, its render targets and its texture library on the
// archive, written as demo.dat into a folder that stays the working directory for the rest of
// the test program. Once per program; false when the device cannot be made.
bool StartPlayerShow(const ArchiveWriter& archive, UINT width, UINT height);

// The services of that show: the player's objects and its archive.
ShowServices PlayerShowServices();
