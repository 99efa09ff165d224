#include "archive/read_only_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

ReadOnlyFile::~ReadOnlyFile() { Close(); }

bool ReadOnlyFile::Open(const std::string& path) {
  Close();
  descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ < 0) return false;
  ::posix_fadvise(descriptor_, 0, 0, POSIX_FADV_SEQUENTIAL);
  position_ = 0;
  return true;
}

void ReadOnlyFile::Close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

std::uint32_t ReadOnlyFile::Read(std::uint8_t* destination, std::uint32_t count) {
  std::uint32_t done = 0;
  while (done < count && descriptor_ >= 0) {
    const ssize_t got = ::pread(descriptor_, destination + done, count - done,
                                static_cast<off_t>(position_ + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::uint32_t>(got);
  }
  position_ += done;
  return done;
}
