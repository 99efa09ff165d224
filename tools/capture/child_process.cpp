/*
 * Finds programs on PATH and runs one with a pipe to its standard input. The constructor starts
 * it, Write feeds it, and Wait closes the pipe before it collects the exit status. The destructor
 * waits too, so it blocks until the program has ended.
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

#include "tools/common/file_io.h"

extern char** environ;

// The first match in PATH order wins; folders and files without execute permission are passed
// over.
std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty entry of PATH is the current folder.
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      // Absolute, so that it still names the program after a change of folder.
      return std::filesystem::absolute(candidate).string();
    }
  }
  return std::nullopt;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  // A program that stops reading must make Write fail with EPIPE instead of ending this
  // process; the program itself starts with the default action again.
  ::signal(SIGPIPE, SIG_IGN);
  int pipe[2];
  // Close-on-exec keeps the write end out of the program, which would otherwise hold its own input
  // open and not see its end. The copy made on standard input lacks the flag and survives.
  if (::pipe2(pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[0], STDIN_FILENO);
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
  // Searches no PATH, so argv[0] must be a path, and returns the error number instead of setting
  // errno.
  const int spawned = ::posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[0]);
  if (spawned != 0) {
    ::close(pipe[1]);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
  }
  input_ = pipe[1];
}

ChildProcess::~ChildProcess() { Wait(); }

bool ChildProcess::Write(std::span<const std::uint8_t> bytes) {
  return input_ >= 0 && WriteAll(input_, bytes);
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

int ChildProcess::Wait() {
  CloseInput();
  // A child can be collected only once, so later calls return the stored status.
  if (!status_) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // A signal is reported as shells do: 9 becomes 137.
    status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }
  return *status_;
}
