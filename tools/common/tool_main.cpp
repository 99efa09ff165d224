/*
 * Runs a tool's command line from main's arguments to its exit status. RunToolMain wraps argv and
 * passes it to RunProgram, which answers --help and --version itself, otherwise calls run, and
 * turns exceptions into a message on standard error and status 1.
 */
#include "tools/common/tool_main.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "base/printable.h"
#include "project_version.h"

std::string VersionText(std::string_view program) {
  // A command's version is its program's.
  const std::string_view name = program.substr(0, program.find(' '));
  // For "demotool list" the name is cut at the space to "demotool"; with no space, find gives npos
  // and the whole name stays.
  return std::string(name) + " " + kProjectVersion + "\n";
}

std::string UsageErrorText(std::string_view program, std::string_view what) {
  const std::string name(program);
  return name + ": " + std::string(what) + "\nTry '" + name + " --help'.\n";
}

int RunProgram(std::string_view program, std::string_view usage, Arguments& arguments,
               const std::function<int(Arguments&)>& run) {
  const std::string name(program);
  try {
    // Asked before run, so help works even when the arguments a command requires are absent.
    if (arguments.Flag("--help", "-h")) {
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      return 0;
    }
    if (arguments.Flag("--version")) {
      std::fputs(VersionText(program).c_str(), stdout);
      return 0;
    }
    return run(arguments);
  } catch (const UsageError& error) {
    std::fputs(UsageErrorText(program, PrintableMessage(error.what())).c_str(), stderr);
  } catch (const std::exception& error) {
    // The one gate of every failure's text, which may quote a file's.
    std::fprintf(stderr, "%s: %s\n", name.c_str(), PrintableMessage(error.what()).c_str());
  }
  return 1;
}

int RunToolMain(std::string_view program, std::string_view usage, int argc, char** argv,
                const std::function<int(Arguments&)>& run) {
  // Arguments gets a span over this vector, which therefore has to live until RunProgram returns.
  const std::vector<std::string_view> list(argv + 1, argv + argc);
  Arguments arguments{std::span<const std::string_view>(list)};
  return RunProgram(program, usage, arguments, run);
}

PictureSize ParsePictureSize(const std::string& text, long minimum) {
  const auto x = text.find('x');
  if (x == std::string::npos) throw UsageError("--size takes WIDTHxHEIGHT");
  // "640x480" splits at index 3 into 640 and 480.
  return {static_cast<std::uint32_t>(ParseNumber(text.substr(0, x), minimum, 8192, "the width")),
          static_cast<std::uint32_t>(ParseNumber(text.substr(x + 1), minimum, 8192, "the height"))};
}
