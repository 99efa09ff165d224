#include "tools/common/archive_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "archive/archive_format.h"
#include "archive/load_failure.h"
#include "tools/common/file_io.h"

namespace af = archive_format;

namespace {

// Whether the file starts as an archive: the marker (plain or with the scrambled test byte) and
// a whole main header. Opened first for the system's reason, which the archive's texts lack.
bool StartsAsArchive(const std::string& path) {
  // Folders, pipes and devices are refused before anything is opened.
  CheckInput(path);
  const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file < 0) throw std::runtime_error(path + ": " + SystemReason(errno));
  std::uint8_t start[af::kMarkerSize + af::kMainHeaderSize];
  std::size_t got = 0;
  while (got < sizeof start) {
    const ssize_t read = ::read(file, start + got, sizeof start - got);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    got += static_cast<std::size_t>(read);
  }
  ::close(file);
  return got == sizeof start && af::IsMarker(start);
}

}  // namespace

std::unique_ptr<Archive> OpenArchive(const std::string& path) {
  if (!StartsAsArchive(path)) throw std::runtime_error(path + ": not an archive");
  std::unique_ptr<Archive> archive;
  try {
    archive = Archive::Open(path);
  } catch (const LoadFailure&) {
    // The player's texts name the file as it does; a tool says which flag it refuses.
    throw std::runtime_error(path +
                             ": a multi-volume, locked or solid archive, which the player "
                             "cannot read");
  }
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
