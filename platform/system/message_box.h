#pragma once

#include <string>

#include "platform/d3d8_types.h"

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;

// Shows a message box with an OK button and waits until it is closed. The text also goes to
// standard error, so that a run without a screen keeps it. The box has no owner window: a
// full-screen show is shut down before its boxes appear.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
// The same box, and the line on standard error adds its cause in brackets: where the text names
// a part of the platform the show was written for ("Error accessing DirectX 8"), whoever reads
// the terminal learns what is really missing. Without a cause it is MessageBoxA.
int MessageBoxWithCause(HWND owner, const char* text, const std::string& cause, const char* caption,
                        UINT type);

// Programs that run unattended (captures, tests) report on standard error alone.
void ShowMessageBoxes(bool shown);

// Shows a box with another toolkit than SDL's, false when it could not. SDL's box runs in a
// process of its own that nothing ends but SIGKILL; the player hands in its dialog's toolkit,
// whose box a stop signal closes (stop_signals.h).
using MessageBoxView = bool (*)(const char* caption, const char* text, bool error);
void ShowMessageBoxesWith(MessageBoxView view);
