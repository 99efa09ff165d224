#include "tools/common/archive_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "archive/load_failure.h"
#include "tools/common/file_io.h"

std::unique_ptr<Archive> OpenArchive(const std::string& path) {
  // Tried first for the system's reason, which the archive's own texts do not give.
  const int probe = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (probe < 0) throw std::runtime_error(path + ": " + SystemReason(errno));
  ::close(probe);
  CheckInput(path);
  std::unique_ptr<Archive> archive;
  try {
    archive = Archive::Open(path);
  } catch (const LoadFailure&) {
    // The player's texts name the file as it does; a tool says which flag it refuses.
    throw std::runtime_error(path +
                             ": a multi-volume, locked or solid archive, which the player "
                             "cannot read");
  }
  if (!archive->scan().marker) throw std::runtime_error(path + ": not an archive");
  return archive;
}

std::string CutShort(const std::string& path, const Archive& archive) {
  const auto& cut = archive.scan().cutHeader;
  if (!cut) return {};
  return path + ": cut short in the header of " +
         (archive.scan().cutEntryHeader ? "an entry" : "a block") + " at offset " +
         std::to_string(*cut) +
         (archive.scan().cutEntryHeader ? ": that entry is lost, and any after it"
                                        : ": any entries after it are lost");
}
