#pragma once

#include "platform/d3d8_types.h"

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;

// Shows a message box with an OK button and waits until it is closed. The text also goes to
// standard error, so that a run without a screen keeps it. The box has no owner window: a
// full-screen show is shut down before its boxes appear.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// Programs that run unattended (captures, tests) report on standard error alone.
void ShowMessageBoxes(bool shown);
