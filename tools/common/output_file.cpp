#include "tools/common/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "tools/common/file_io.h"

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

[[noreturn]] void Fail(const std::string& path, int error) {
  throw std::runtime_error(path + ": cannot write: " + SystemReason(error));
}

std::string FollowLinks(const std::string& path) {
  std::filesystem::path file = path;
  for (int links = 0;; ++links) {
    struct stat status;
    if (::lstat(file.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return file.string();
    if (links == kMaxLinks) Fail(path, ELOOP);
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(file, error);
    if (error) Fail(path, error.value());
    // A relative target is relative to the link's folder; an absolute one replaces it.
    file = file.parent_path() / target;
  }
}

struct PendingSlot {
  std::atomic<bool> claimed{false}, ready{false};
  std::array<char, PATH_MAX> path{};
};
std::array<PendingSlot, 8> pendingSlots;

// Temporary files not yet renamed into place. A signal that would end the process (an
// interrupt, a termination, a lost terminal) removes them first, as every other failure does;
// the slots are fixed so that the handler neither allocates nor locks.
class PendingTemporaries {
 public:
  static void Add(const std::string& path) {
    if (path.size() >= PATH_MAX) return;
    InstallHandlers();
    for (PendingSlot& slot : pendingSlots) {
      bool expected = false;
      if (!slot.claimed.compare_exchange_strong(expected, true)) continue;
      std::memcpy(slot.path.data(), path.c_str(), path.size() + 1);
      slot.ready.store(true);
      return;
    }
  }
  static void Remove(const std::string& path) {
    for (PendingSlot& slot : pendingSlots) {
      if (!slot.ready.load() || path != slot.path.data()) continue;
      slot.ready.store(false);
      slot.claimed.store(false);
      return;
    }
  }

 private:
  static void InstallHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
      for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        // A program that handles the signal itself keeps its handler.
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction removing {};
        removing.sa_handler = RemoveAndDie;
        sigemptyset(&removing.sa_mask);
        ::sigaction(signal, &removing, nullptr);
      }
    });
  }
  static void RemoveAndDie(int signal) {
    for (PendingSlot& slot : pendingSlots) {
      if (slot.ready.load()) ::unlink(slot.path.data());
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
};

}  // namespace

OutputTarget OutputTarget::Find(const std::string& path) {
  OutputTarget target;
  target.path = path;
  struct stat status;
  if (path == "-") {
    target.kind = Kind::kStandardOutput;
    target.file = path;
    // Standard output sent to an input file with >> would grow it while it is read.
    if (::fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode) && IsInput(status)) {
      throw std::runtime_error("cannot write to standard output: it is one of the inputs");
    }
    return target;
  }
  target.file = FollowLinks(path);
  if (::stat(target.file.c_str(), &status) != 0) {
    if (errno != ENOENT) Fail(path, errno);
    return target;
  }
  target.status = status;
  if (S_ISDIR(status.st_mode)) throw std::runtime_error(path + ": cannot write: it is a folder");
  if (IsInput(status)) throw std::runtime_error(path + ": cannot write: it is one of the inputs");
  // A file the user may not write is not replaced either, as a shell's > would not.
  if (::access(target.file.c_str(), W_OK) != 0) Fail(path, errno);
  target.kind = S_ISREG(status.st_mode) ? Kind::kFile : Kind::kStream;
  return target;
}

int OutputTarget::CreateReplacement(std::string& temporary, std::string_view extension) const {
  const std::string_view name(file);
  const std::string_view stem =
      name.ends_with(extension) ? name.substr(0, name.size() - extension.size()) : name;
  temporary = std::string(stem) + ".partial-XXXXXX" + std::string(extension);
  const int descriptor =
      ::mkostemps(temporary.data(), static_cast<int>(extension.size()), O_CLOEXEC);
  if (descriptor < 0) Fail(path, errno);
  mode_t mode;
  if (status) {
    mode = status->st_mode & 07777;
    // Without its owner the file keeps no set-id permission, as cp -p does.
    if (::fchown(descriptor, status->st_uid, status->st_gid) != 0) mode &= ~(S_ISUID | S_ISGID);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(descriptor, mode) != 0) {
    const int error = errno;
    ::close(descriptor);
    ::unlink(temporary.c_str());
    Fail(path, error);
  }
  return descriptor;
}

OutputFile::OutputFile(const std::string& path) : target_(OutputTarget::Find(path)) {
  switch (target_.kind) {
    case OutputTarget::Kind::kStandardOutput:
      // What the tool printed before comes first.
      std::fflush(stdout);
      descriptor_ = STDOUT_FILENO;
      break;
    case OutputTarget::Kind::kFile:
      descriptor_ = target_.CreateReplacement(temporary_);
      PendingTemporaries::Add(temporary_);
      break;
    case OutputTarget::Kind::kStream:
      // A pipe waits here for its reader, as with a shell's >.
      descriptor_ = ::open(target_.file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (descriptor_ < 0) Fail(errno);
      break;
  }
}

OutputFile::~OutputFile() {
  if (!committed_) Discard();
}

void OutputFile::Write(std::span<const std::uint8_t> bytes) {
  if (descriptor_ < 0) Fail(EBADF);
  if (!WriteAll(descriptor_, bytes)) Fail(errno);
}

void OutputFile::Commit() {
  if (committed_) return;
  if (descriptor_ < 0) Fail(EBADF);
  if (target_.kind != OutputTarget::Kind::kStandardOutput) {
    const int closed = ::close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) Fail(errno);
  }
  if (!temporary_.empty()) {
    if (::rename(temporary_.c_str(), target_.file.c_str()) != 0) Fail(errno);
    PendingTemporaries::Remove(temporary_);
    temporary_.clear();
  }
  committed_ = true;
}

void OutputFile::Fail(int error) {
  Discard();
  if (target_.kind == OutputTarget::Kind::kStandardOutput) {
    throw std::runtime_error("write error: " + SystemReason(error));
  }
  ::Fail(target_.path, error);
}

void OutputFile::Discard() {
  if (descriptor_ >= 0 && target_.kind != OutputTarget::Kind::kStandardOutput) {
    ::close(descriptor_);
  }
  descriptor_ = -1;
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    PendingTemporaries::Remove(temporary_);
    temporary_.clear();
  }
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

int FinishStandardOutput(std::string_view tool, int status) {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "%.*s: write error: %s\n", static_cast<int>(tool.size()), tool.data(),
               SystemReason(errno != 0 ? errno : EIO).c_str());
  return 1;
}
