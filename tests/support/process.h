#pragma once

#include <string>
#include <vector>

struct ProcessResult {
  int exitStatus = -1;  // -1 when the program could not be started or was killed
  std::string output;   // standard output
  std::string errors;   // standard error
};

// Runs a program with exactly these arguments (no shell) and collects what it printed.
ProcessResult RunProcess(const std::vector<std::string>& argv);

// The path of a program of this build (build/demotool, ...).
std::string BuiltProgram(const std::string& name);

// Whether a program is on PATH.
bool HaveProgram(const std::string& name);
