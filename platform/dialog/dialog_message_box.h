#pragma once

// A message box with an OK button on the dialog's toolkit, in this process, so that a stop
// signal closes it; false when the toolkit cannot reach a display. A MessageBoxView.
bool ShowDialogMessageBox(const char* caption, const char* text, bool error);
