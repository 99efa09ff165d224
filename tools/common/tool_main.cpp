/*
 * Runs a tool inside a frame that handles help and turns exceptions into a message and exit
 * status, and parses picture sizes for tools that take one.
 */
#include "tools/common/tool_main.h"

#include <cstdio>
#include <exception>
#include <vector>

int RunToolMain(std::string_view name, std::string_view usage, int argc, char** argv,
                const std::function<int(Arguments&)>& run) {
  const std::vector<std::string_view> list(argv + 1, argv + argc);
  Arguments arguments{std::span<const std::string_view>(list)};
  const int nameLength = static_cast<int>(name.size());
  try {
    // Taken before run, so help works even when required arguments are missing.
    if (arguments.Flag("--help", "-h")) {
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      return 0;
    }
    return run(arguments);
  } catch (const UsageError& error) {
    // UsageError derives from std::exception, so its handler has to stand first.
    std::fprintf(stderr, "%.*s: %s\n\n%.*s", nameLength, name.data(), error.what(),
                 static_cast<int>(usage.size()), usage.data());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%.*s: %s\n", nameLength, name.data(), error.what());
  }
  return 1;
}

PictureSize ParsePictureSize(const std::string& text, long minimum) {
  // Splits at the first x: "640x480" gives 640 and 480, while "640x480x2" leaves "480x2", which is
  // no whole number.
  const auto x = text.find('x');
  if (x == std::string::npos) throw UsageError("--size takes WIDTHxHEIGHT");
  return {static_cast<std::uint32_t>(ParseNumber(text.substr(0, x), minimum, 8192, "the width")),
          static_cast<std::uint32_t>(ParseNumber(text.substr(x + 1), minimum, 8192, "the height"))};
}
