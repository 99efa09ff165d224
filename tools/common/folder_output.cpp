/*
 * Writes one file below an output folder, going down by descriptors and putting the bytes in a
 * temporary file first. WriteBelowFolder opens each folder from the one above, creates a
 * FileInFolder in the last, writes, then calls Commit, whose rename is the first step to touch the
 * final name. Fail reads errno itself, so it has to follow the failing call directly.
 */
#include "tools/common/folder_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "tools/common/file_io.h"

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error("cannot " + what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  std::swap(descriptor_, other.descriptor_);
  return *this;
}

Descriptor::~Descriptor() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

int OpenFolder(int parent, const std::string& part, const std::string& shownPath) {
  // EEXIST is the usual answer for a folder already there; the open below then refuses a link or a
  // file of that name.
  if (::mkdirat(parent, part.c_str(), 0755) != 0 && errno != EEXIST) Fail("make", shownPath);
  const int folder =
      ::openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) Fail("open", shownPath);
  return folder;
}

FileInFolder::FileInFolder(int folder, std::string name, std::string shownPath)
    : folder_(folder), name_(std::move(name)), shown_(std::move(shownPath)) {
  for (int attempt = 0; descriptor_ < 0 && attempt < 100; ++attempt) {
    temporary_ = "." + name_ + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    descriptor_ = ::openat(folder_, temporary_.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Only a taken name is worth another number; any other error would meet each attempt alike.
    if (descriptor_ < 0 && errno != EEXIST) break;
  }
  if (descriptor_ < 0) Fail("create", shown_);
}

FileInFolder::~FileInFolder() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!committed_) ::unlinkat(folder_, temporary_.c_str(), 0);
}

void FileInFolder::Commit() {
  const int closed = ::close(descriptor_);
  descriptor_ = -1;
  // Closing first brings out write errors reported late, before the rename replaces what holds the
  // name.
  if (closed != 0 || ::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
    Fail("write", shown_);
  }
  committed_ = true;
}

void WriteBelowFolder(const std::string& folder, const std::vector<std::string>& parts,
                      std::span<const std::uint8_t> bytes) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  Descriptor at(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (at.get() < 0) Fail("open", folder);
  std::string shownPath = folder;
  // Stops before the last part: for a, b, c.txt it opens a and b, and c.txt is left as the file.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    shownPath += "/" + parts[i];
    at = Descriptor(OpenFolder(at.get(), parts[i], shownPath));
  }
  shownPath += "/" + parts.back();
  FileInFolder file(at.get(), parts.back(), shownPath);
  if (!WriteAll(file.descriptor(), bytes)) Fail("write", shownPath);
  file.Commit();
}
