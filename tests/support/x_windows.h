#pragma once

#include <string>
#include <vector>

// Finds the windows of a program under test on the X display and types into them, with xdotool
// and xwininfo (SDL's message boxes are found only by xwininfo).

// Why windows cannot be answered here (no X display, xdotool or xwininfo missing); empty when
// they can.
std::string WhyNoWindows();

// The id of a visible window of this title, empty when there is none.
std::string FindWindow(const std::string& title);

// Waits up to half a minute for a visible window of this title; its id, empty when none came.
std::string WaitForWindow(const std::string& title);

// Where a window lies on the X screen: its top left from the screen's and its size.
struct WindowPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowPlace&) const = default;
};
// All zero when the window is gone.
WindowPlace PlaceOf(const std::string& window);

// The process that owns a window, as it has told the window manager; -1 when it has not.
int WindowProcess(const std::string& window);

// Waits up to half a minute for the window, gives it the focus and presses the key; false when
// the window never appeared.
bool PressIn(const std::string& title, const std::string& key);

// Waits as PressIn does, gives the window the focus and runs xdotool with these arguments, each
// "WINDOW" replaced by the window's id (mouse moves and clicks in it); false when the window
// never appeared.
bool XdotoolIn(const std::string& title, std::vector<std::string> arguments);
