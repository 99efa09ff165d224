#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/packer/method20_compressor.h"

// One file to pack, the name it gets in the archive and how its header describes it. Names
// joined with '/' are a Unix host's (3), whose attributes are a regular file's type and 0755
// or 0644 as its owner may run it or not; names joined with '\' a Windows host's (2), with the DOS
// attribute of a plain file. Extractors take the separator from the host, so both unpack into the
// same folders.
struct PackInput {
  std::string path;
  std::string name;  // bytes, exactly as the reader will match them
  std::uint8_t hostSystem = 0;
  std::uint32_t attributes = 0;
};

struct PackOptions {
  bool store = false;  // every entry stored, nothing compressed
  int level = Method20Compressor::kDefaultLevel;
  bool scramble = false;
  // The date and time of every entry, as Unix seconds; unset: each file's modification time.
  std::optional<std::int64_t> fixedTime;
  // Threads that pack side by side; the archive is the same for every number.
  int threads = 1;
};

// What became of one entry.
struct PackedEntry {
  std::string name;
  std::uint32_t unpackedSize = 0;
  std::uint32_t packedSize = 0;
  bool stored = false;
};

// The files under the given paths: a directory stands for every file below it, walked in the
// byte order of the names in each directory. Each file is named by its path relative to root,
// its parts joined by separator. Throws std::runtime_error naming a path that is missing, is
// neither a file nor a directory, or lies outside root. The same file named twice is taken
// once.
std::vector<PackInput> CollectInputs(const std::vector<std::string>& paths, const std::string& root,
                                     char separator);

// Told how many input bytes are done out of how many.
using PackProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Packs the inputs into one archive image: a version-20 entry for each, compressed unless
// storing is asked for or compression does not make it smaller. Throws std::runtime_error
// naming an input that cannot be read or is of 2 GiB or more, or when the archive would reach
// 4 GiB.
std::vector<std::uint8_t> PackArchive(const std::vector<PackInput>& inputs,
                                      const PackOptions& options,
                                      std::vector<PackedEntry>* report = nullptr,
                                      const PackProgress& progress = {});
