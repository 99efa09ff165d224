#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

// The absolute path of a program found in the folders of PATH, as a shell would find it; none
// when no folder holds an executable file of that name.
std::optional<std::string> FindProgram(const std::string& name);

// A program started without a shell, from an argument vector (so that no argument is ever read
// as shell syntax), reading its standard input, and as many more inputs as asked for on the
// descriptors after standard error (3, 4, ...), from pipes of this process. What it writes on
// standard error is kept, and so is its standard output where asked for (otherwise it is this
// process's). Destroying it closes the pipes and waits for the program.
class ChildProcess {
 public:
  // Starts argv[0], a path; throws std::runtime_error when it cannot be started.
  explicit ChildProcess(const std::vector<std::string>& argv, int moreInputs = 0,
                        bool keepOutput = false);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // The writing end of input i (0: standard input), or -1 once closed. Writes to it fail with
  // EPIPE instead of a signal once the program no longer reads.
  int input(std::size_t i) const { return inputs_[i]; }
  void CloseInput(std::size_t i);
  // Closes the program's inputs and waits for it to end: its exit status, or 128 plus the
  // number of the signal that ended it, as a shell reports it.
  int Wait();
  // Ends the program at once, as when the work it was given is given up.
  void Kill();
  // What the program wrote on standard error, and on standard output where that is kept (the
  // last 64 KB), once it has ended.
  const std::string& errors() const { return errors_; }

 private:
  pid_t pid_ = -1;
  std::vector<int> inputs_;
  std::thread errorReader_;
  std::string errors_;
  std::optional<int> status_;
};
