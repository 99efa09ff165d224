#include "archive/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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
  buffer_.clear();
}

std::uint32_t ReadOnlyFile::ReadAt(std::uint64_t position, std::uint8_t* destination,
                                   std::uint32_t count) const {
  std::uint32_t done = 0;
  while (done < count && descriptor_ >= 0) {
    const ssize_t got =
        ::pread(descriptor_, destination + done, count - done, static_cast<off_t>(position + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::uint32_t>(got);
  }
  return done;
}

std::uint32_t ReadOnlyFile::Read(std::uint8_t* destination, std::uint32_t count) {
  const bool inBuffer =
      position_ >= bufferStart_ && position_ + count <= bufferStart_ + buffer_.size();
  if (!inBuffer && count < kBufferBytes / 2 && descriptor_ >= 0) {
    buffer_.resize(kBufferBytes);
    bufferStart_ = position_;
    buffer_.resize(ReadAt(position_, buffer_.data(), kBufferBytes));
  }
  std::uint32_t done = 0;
  if (position_ >= bufferStart_ && position_ < bufferStart_ + buffer_.size()) {
    const auto offset = static_cast<std::size_t>(position_ - bufferStart_);
    done = static_cast<std::uint32_t>(std::min<std::size_t>(count, buffer_.size() - offset));
    std::memcpy(destination, buffer_.data() + offset, done);
  }
  // A large read, or what lies past the end of the buffer (where the file ended when it was
  // filled), is read straight.
  if (done < count) done += ReadAt(position_ + done, destination + done, count - done);
  position_ += done;
  return done;
}
