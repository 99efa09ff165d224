#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tools/common/arguments.h"

// The frame of a tool's main function: --help prints the usage and ends with 0; otherwise run
// gets the arguments and returns the exit status. A UsageError is printed with the usage and any
// other failure with the tool's name, both ending with 1.
int RunToolMain(std::string_view name, std::string_view usage, int argc, char** argv,
                const std::function<int(Arguments&)>& run);

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// WIDTHxHEIGHT, each from minimum to 8192, or a UsageError.
PictureSize ParsePictureSize(const std::string& text, long minimum);
