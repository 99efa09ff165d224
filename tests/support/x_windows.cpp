/*
 * Drives other programs' windows by running xdotool and xwininfo and parsing what they print. A
 * title is first resolved to a window id by polling, and that id is then used for the place, the
 * owner, the focus and the input.
 */
#include "support/x_windows.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/process.h"

std::string WhyNoWindows() {
  if (std::getenv("DISPLAY") == nullptr) return "no display";
  if (!HaveProgram("xdotool") || !HaveProgram("xwininfo")) return "xdotool or xwininfo missing";
  return {};
}

std::string FindWindow(const std::string& title) {
  const auto found = RunProcess({"xdotool", "search", "--onlyvisible", "--name", title});
  // Several windows may match, one id per line; the first is taken.
  if (found.exitStatus == 0 && !found.output.empty())
    return found.output.substr(0, found.output.find('\n'));
  const auto info = RunProcess({"xwininfo", "-name", title});
  const auto at = info.output.find("Window id: ");
  if (at == std::string::npos) return {};
  // The id starts after the 11 characters of the label and ends at the next space.
  return info.output.substr(at + 11, info.output.find(' ', at + 11) - at - 11);
}

std::string WaitForWindow(const std::string& title) {
  using namespace std::chrono_literals;
  // 300 pauses of 100 ms make the half minute; the time the tools themselves take comes on top.
  for (int attempt = 0; attempt < 300; ++attempt) {
    if (std::string window = FindWindow(title); !window.empty()) return window;
    std::this_thread::sleep_for(100ms);
  }
  return {};
}

WindowPlace PlaceOf(const std::string& window) {
  const std::string info = RunProcess({"xwininfo", "-id", window}).output;
  const auto field = [&info](const std::string& name) {
    const auto at = info.find("  " + name + ": ");
    // The 4 counts the two spaces before the name and the colon and space after it; atoi skips
    // further spaces.
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + name.size() + 4);
  };
  return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
          field("Height")};
}

int WindowProcess(const std::string& window) {
  const auto found = RunProcess({"xdotool", "getwindowpid", window});
  return found.exitStatus == 0 ? std::atoi(found.output.c_str()) : -1;
}

bool PressIn(const std::string& title, const std::string& key) {
  return XdotoolIn(title, {"key", key});
}

bool XdotoolIn(const std::string& title, std::vector<std::string> arguments) {
  const std::string window = WaitForWindow(title);
  if (window.empty()) return false;
  // Keys sent without a window id go to whichever window has the focus, so --sync waits until the
  // focus has really moved.
  RunProcess({"xdotool", "windowfocus", "--sync", window});
  for (std::string& argument : arguments) {
    // Only an argument that is exactly WINDOW is replaced, not one that contains it.
    if (argument == "WINDOW") argument = window;
  }
  arguments.insert(arguments.begin(), "xdotool");
  RunProcess(arguments);
  return true;
}
