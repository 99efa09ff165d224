/*
 * Starts a program on pipes and collects its messages and exit status. The constructor makes every
 * pipe, spawns the program and closes this process's copies of the ends it handed over; a thread
 * then drains the error pipe into errors_ while the caller writes to the inputs. Wait closes the
 * inputs first, since a program that reads to end of file would otherwise not finish, and joins
 * the thread, after which errors_ can be read without a lock.
 */
#include "tools/capture/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

extern char** environ;

std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty entry of PATH is the current folder.
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    struct stat info {};
    // A folder can pass the execute check too, as that bit allows searching it, so the entry must
    // also be a regular file.
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      // Absolute, so that it still names the program after a change of folder.
      return std::filesystem::absolute(candidate).string();
    }
  }
  return std::nullopt;
}

namespace {

// Keeps what the program says, within a bound: a program that writes without end is still
// read to its end, so that it never waits on a full pipe.
constexpr std::size_t kKeptErrors = 64 << 10;

void ReadAll(int descriptor, std::string& kept) {
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    kept.append(chunk, static_cast<std::size_t>(got));
    // Trimming only past twice the bound spares moving the text on every read: once it exceeds
    // 131072 bytes it is cut to its last 65536.
    if (kept.size() > 2 * kKeptErrors) kept.erase(0, kept.size() - kKeptErrors);
  }
  ::close(descriptor);
  if (kept.size() > kKeptErrors) kept.erase(0, kept.size() - kKeptErrors);
}

void MakePipe(int ends[2]) {
  // Close-on-exec keeps the program from inheriting the writing ends of its own inputs, which
  // would then never reach end of file.
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, int moreInputs, bool keepOutput) {
  // A program that stops reading must make Write fail with EPIPE instead of ending this
  // process; the program itself starts with the default action again.
  ::signal(SIGPIPE, SIG_IGN);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::vector<int> reading;
  const auto closeAll = [&] {
    for (const int end : reading) ::close(end);
    for (const int end : inputs_) ::close(end);
  };
  int errors[2] = {-1, -1};
  try {
    for (int i = 0; i <= moreInputs; ++i) {
      int ends[2];
      MakePipe(ends);
      reading.push_back(ends[0]);
      inputs_.push_back(ends[1]);
      posix_spawn_file_actions_adddup2(&actions, ends[0], i == 0 ? STDIN_FILENO : 2 + i);
    }
    MakePipe(errors);
  } catch (...) {
    closeAll();
    posix_spawn_file_actions_destroy(&actions);
    throw;
  }
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  if (keepOutput) posix_spawn_file_actions_adddup2(&actions, errors[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const int spawned = ::posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // ReadAll sees end of file only when no writing end is left, so this process's errors[1] has to
  // be closed as well as the reading ends.
  for (const int end : reading) ::close(end);
  // Emptied so that closeAll does not close these descriptors twice when the spawn has failed.
  reading.clear();
  ::close(errors[1]);
  if (spawned != 0) {
    ::close(errors[0]);
    closeAll();
    inputs_.clear();
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
  }
  errorReader_ = std::thread([this, from = errors[0]] { ReadAll(from, errors_); });
}

ChildProcess::~ChildProcess() { Wait(); }

void ChildProcess::CloseInput(std::size_t i) {
  if (inputs_[i] >= 0) ::close(inputs_[i]);
  inputs_[i] = -1;
}

void ChildProcess::Kill() {
  // Once the program has been reaped its pid may name another process, so no signal is sent then.
  if (!status_) ::kill(pid_, SIGKILL);
}

int ChildProcess::Wait() {
  for (std::size_t i = 0; i < inputs_.size(); ++i) CloseInput(i);
  if (!status_) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit with 3 gives 3, and an end by SIGKILL, signal 9, gives 137; the stored value lets
    // later calls return without waiting again.
    status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    if (errorReader_.joinable()) errorReader_.join();
  }
  return *status_;
}
