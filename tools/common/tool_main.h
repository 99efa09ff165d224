#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tools/common/arguments.h"

// The frame of every tool's command line, so that all of them speak alike: --help prints the
// usage and --version the version, both on standard output with status 0; otherwise run gets
// the arguments and returns the exit status. A UsageError is printed as "PROGRAM: what" with
// "Try 'PROGRAM --help'." and any other failure as "PROGRAM: what", both ending with 1. program
// is what the user typed to run it: "demo-capture", "demotool list".
int RunProgram(std::string_view program, std::string_view usage, Arguments& arguments,
               const std::function<int(Arguments&)>& run);
// RunProgram over the arguments of main.
int RunToolMain(std::string_view program, std::string_view usage, int argc, char** argv,
                const std::function<int(Arguments&)>& run);

// "PROGRAM VERSION\n".
std::string VersionText(std::string_view program);
// A UsageError's text as printed: "PROGRAM: what\nTry 'PROGRAM --help'.\n".
std::string UsageErrorText(std::string_view program, std::string_view what);

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// WIDTHxHEIGHT, each from minimum to 8192, or a UsageError.
PictureSize ParsePictureSize(const std::string& text, long minimum);
