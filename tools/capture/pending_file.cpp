#include "tools/capture/pending_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

PendingFile::PendingFile(std::string path) : path_(std::move(path)) {
  // Found now rather than by the rename at the end, after all the work.
  std::error_code error;
  if (std::filesystem::is_directory(path_, error)) {
    throw std::runtime_error("cannot write " + path_ + ": it is a folder");
  }
  const std::filesystem::path target(path_);
  const std::string extension = target.extension().string();
  std::filesystem::path temporary = target;
  temporary.replace_filename(target.stem().string() + ".partial-XXXXXX" + extension);
  temporary_ = temporary.string();
  const int descriptor = ::mkstemps(temporary_.data(), static_cast<int>(extension.size()));
  if (descriptor < 0 || ::fchmod(descriptor, 0644) != 0) {
    const std::string reason = std::strerror(errno);
    if (descriptor >= 0) {
      ::close(descriptor);
      ::unlink(temporary_.c_str());
    }
    throw std::runtime_error("cannot write " + path_ + ": " + reason);
  }
  ::close(descriptor);
}

PendingFile::~PendingFile() {
  if (!committed_) ::unlink(temporary_.c_str());
}

void PendingFile::Commit() {
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
  }
  committed_ = true;
}
