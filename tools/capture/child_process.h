#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The absolute path of a program found in the folders of PATH, as a shell would find it; none
// when no folder holds an executable file of that name.
std::optional<std::string> FindProgram(const std::string& name);

// A program started without a shell, from an argument vector (so that no argument is ever read
// as shell syntax), reading its standard input from this process; its standard output and
// error are this process's. Destroying it closes the pipe and waits for the program.
class ChildProcess {
 public:
  // Starts argv[0], a path; throws std::runtime_error when it cannot be started.
  explicit ChildProcess(const std::vector<std::string>& argv);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // False when the program no longer reads (it has ended or closed its input).
  bool Write(std::span<const std::uint8_t> bytes);
  // Closes the program's input and waits for it to end: its exit status, or 128 plus the
  // number of the signal that ended it, as a shell reports it.
  int Wait();

 private:
  void CloseInput();

  pid_t pid_ = -1;
  int input_ = -1;
  std::optional<int> status_;
};
