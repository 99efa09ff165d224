// Opens arbitrary bytes as an archive, decodes every entry's name and extracts every entry.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "archive/archive.h"
#include "archive/entry_name.h"
#include "archive/load_failure.h"

namespace {
// Entries may declare up to 4 GiB; the fuzzer's memory limit is far below that, so larger ones
// are listed but not extracted.
constexpr std::uint32_t kLargestExtracted = 64u << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int descriptor = ::memfd_create("archive_fuzz", MFD_CLOEXEC);
  if (descriptor < 0) return 0;
  if (::write(descriptor, data, size) == static_cast<ssize_t>(size)) {
    try {
      const auto archive = Archive::Open("/proc/self/fd/" + std::to_string(descriptor));
      for (const auto& [name, entry] : archive->directory()) {
        // The tools show every name as its owner wrote it.
        (void)EntryName(name, entry.unicodeName);
        if (entry.unpackedSize > kLargestExtracted) continue;
        // Extract, not Load: the show's loading would warn of every damaged entry.
        ByteBuffer bytes;
        archive->Extract(entry, bytes);
      }
    } catch (const LoadFailure&) {
    }
  }
  ::close(descriptor);
  return 0;
}
