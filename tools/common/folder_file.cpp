/*
 * Creates folders and files below an output folder through descriptors rather than whole paths.
 * WriteBelowFolder opens the top folder, steps down one part at a time, then gives the last folder
 * to a FolderFile, fills it and commits it. Failures that stop the work throw through Fail, and
 * the destructors then close what is open and remove an uncommitted file.
 */
#include "tools/common/folder_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "base/printable.h"
#include "tools/common/file_io.h"

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  throw std::runtime_error(Printable(path) + ": cannot " + what + ": " + SystemReason(error));
}

}  // namespace

OpenDescriptor::OpenDescriptor(OpenDescriptor&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

OpenDescriptor& OpenDescriptor::operator=(OpenDescriptor&& other) noexcept {
  // Swapping hands the old descriptor to other, whose destructor closes it.
  std::swap(descriptor_, other.descriptor_);
  return *this;
}

OpenDescriptor::~OpenDescriptor() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

OpenDescriptor OpenOutputFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  OpenDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // An error from making the folders counts only when the open fails too; it is then reported
  // instead of errno, as the earlier cause.
  if (folder.get() < 0) Fail(error ? "make" : "open", path, error ? error.value() : errno);
  return folder;
}

int OpenFolder(int parent, const std::string& part, const std::string& shownPath) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int folder = ::openat(parent, part.c_str(), kFlags);
  if (folder < 0 && errno == ENOENT) {
    // EEXIST is accepted because another process may make the folder between the two calls; the
    // second open settles what is there.
    if (::mkdirat(parent, part.c_str(), 0755) != 0 && errno != EEXIST) {
      Fail("make", shownPath, errno);
    }
    folder = ::openat(parent, part.c_str(), kFlags);
  }
  if (folder < 0) Fail("open", shownPath, errno);
  return folder;
}

FolderFile::FolderFile(int folder, std::string name, std::string shownPath)
    : folder_(folder), name_(std::move(name)), shown_(std::move(shownPath)) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  descriptor_ = ::openat(folder_, name_.c_str(), kFlags, 0644);
  if (descriptor_ < 0 && errno != EEXIST) Fail("create", shown_, errno);
  static const std::string process = std::to_string(::getpid());
  for (int attempt = 0; descriptor_ < 0 && attempt < 100; ++attempt) {
    // For a.txt in process 4711 this tries .a.txt.4711-0, then .a.txt.4711-1, and so on while the
    // name is taken.
    temporary_ = "." + name_ + "." + process + "-" + std::to_string(attempt);
    descriptor_ = ::openat(folder_, temporary_.c_str(), kFlags, 0644);
    if (descriptor_ < 0 && errno != EEXIST) break;
  }
  if (descriptor_ < 0) Fail("create", shown_, errno);
}

FolderFile::~FolderFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!committed_) ::unlinkat(folder_, (temporary_.empty() ? name_ : temporary_).c_str(), 0);
}

void FolderFile::Commit() {
  const int closed = ::close(descriptor_);
  // Cleared before the result is looked at, so that the destructor cannot close a number that is
  // already reused.
  descriptor_ = -1;
  if (closed != 0 || (!temporary_.empty() &&
                      ::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)) {
    Fail("write", shown_, errno);
  }
  committed_ = true;
}

void WriteBelowFolder(const std::string& folder, const std::vector<std::string>& parts,
                      std::span<const std::uint8_t> bytes) {
  OpenDescriptor at = OpenOutputFolder(folder);
  std::string shownPath = folder;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    shownPath += "/" + parts[i];
    at = OpenDescriptor(OpenFolder(at.get(), parts[i], shownPath));
  }
  shownPath += "/" + parts.back();
  // Declared after at, so it is destroyed first and can still unlink through the folder's
  // descriptor, which it does not own.
  FolderFile file(at.get(), parts.back(), shownPath);
  if (!WriteAll(file.descriptor(), bytes)) Fail("write", shownPath, errno);
  file.Commit();
}
