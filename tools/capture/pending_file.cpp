#include "tools/capture/pending_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "tools/common/file_io.h"

PendingFile::PendingFile(const std::string& path) : target_(OutputTarget::Find(path)) {
  // Found now rather than by the rename at the end, after all the work. A video needs a file
  // that its writer can go back in.
  if (target_.kind != OutputTarget::Kind::kFile) {
    throw std::runtime_error("cannot write " + path + ": " +
                             (target_.status ? WhyNotRegular(*target_.status) : "not a file"));
  }
  ::close(target_.CreateReplacement(temporary_,
                                    std::filesystem::path(target_.file).extension().string()));
}

PendingFile::~PendingFile() {
  if (!committed_) ::unlink(temporary_.c_str());
}

void PendingFile::Commit() {
  if (::rename(temporary_.c_str(), target_.file.c_str()) != 0) {
    throw std::runtime_error("cannot write " + target_.path + ": " + std::strerror(errno));
  }
  committed_ = true;
}
