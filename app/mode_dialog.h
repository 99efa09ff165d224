#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/settings_store.h"
#include "platform/d3d8.h"
#include "platform/dialog/mode_dialog_view.h"
#include "stage/mode_choice.h"

// What the dialog does on its messages: it lists the adapters and their modes, preselects the
// adapter and mode of the last run, carries the selected line over to another adapter, and
// stores the choice on OK. Cancel stores nothing; the view just closes.
class ModeDialog {
 public:
  // Texts exchanged with the list and the settings are held in 128-byte buffers: a line of 128
  // characters or more is neither stored nor used as the preferred mode.
  static constexpr std::size_t kTextBuffer = 128;

  ModeDialog(IDirect3D8& direct3d, const SettingsStore& settings, ModeDialogControls& controls,
             ModeChoice& choice)
      : direct3d_(direct3d), settings_(settings), controls_(controls), choice_(choice) {}

  void OnInitDialog();
  void OnAdapterChanged();
  // False when there is no mode to hand over (an adapter without modes): the dialog then stays
  // open, so that another adapter or Cancel can be chosen.
  bool OnOk();

 private:
  IDirect3D8& direct3d_;
  const SettingsStore& settings_;
  ModeDialogControls& controls_;
  ModeChoice& choice_;
};

// Runs the dialog on the view with the per-user settings: the choice on OK, none on Cancel. No
// view (no screen to show it on) is told as a machine without Direct3D.
std::optional<ModeChoice> RunModeDialog(IDirect3D8& direct3d, ModeDialogView* view);
