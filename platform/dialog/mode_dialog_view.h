#pragma once

#include <functional>
#include <memory>
#include <string>

// The two controls of the "Choose Mode" dialog as the dialog's logic uses them: the adapter
// drop-down list and the mode list, neither of them sorted. Selections are indices, -1 for none.
// Selecting from code notifies nobody, as in the original dialog.
class ModeDialogControls {
 public:
  virtual ~ModeDialogControls() = default;
  virtual void AddAdapter(const std::string& description) = 0;
  virtual void SelectAdapter(int index) = 0;
  virtual int SelectedAdapter() const = 0;
  virtual void ClearModes() = 0;
  virtual void AddMode(const std::string& line) = 0;
  virtual void SelectMode(int index) = 0;
  virtual int SelectedMode() const = 0;
  virtual std::string ModeLineAt(int index) const = 0;
  virtual int ModeCount() const = 0;
};

// What the dialog's logic does on the dialog's events.
struct ModeDialogHandlers {
  std::function<void()> initDialog;
  std::function<void()> adapterChanged;  // the user picked another adapter
  std::function<bool()> ok;              // false keeps the dialog open
};

// The dialog on the screen: a modal window "Choose Mode" with the two controls, OK (the default,
// also for Return wherever the focus is) and Cancel (also Esc and the close box).
class ModeDialogView : public ModeDialogControls {
 public:
  enum Result { kOk = 1, kCancel = 2 };

  // None when no dialog can be shown (no display).
  static std::unique_ptr<ModeDialogView> Create();

  virtual Result Run(const ModeDialogHandlers& handlers) = 0;
};
