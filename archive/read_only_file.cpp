#include "archive/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

ReadOnlyFile::~ReadOnlyFile() { Close(); }

bool ReadOnlyFile::Open(const std::string& path) {
  Close();
  // Without O_NONBLOCK a named pipe would hold the open until something writes to it.
  descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor_ < 0) return false;
  // A folder, a device or a pipe is no archive file: its reads fail, never end or cannot seek.
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
    Close();
    return false;
  }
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
