/*
 * Fills the adapter and mode lists and turns the user's selection into the ModeChoice that
 * RunModeDialog returns. Initialisation lists the adapters and then runs the adapter-change step,
 * which rebuilds choice_.modes and the visible list in the same order, so that a list index also
 * picks the mode in OnOk. The handlers write into a ModeChoice owned by RunModeDialog, which is
 * handed on only when the view reports OK.
 */
#include "app/mode_dialog.h"

#include <algorithm>
#include <cctype>

#include "stage/display.h"

namespace {

bool FitsTextBuffer(const std::string& text) { return text.size() < ModeDialog::kTextBuffer; }

bool StartsWithIgnoringCase(const std::string& line, const std::string& prefix) {
  return line.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), line.begin(), [](char a, char b) {
           // std::tolower is undefined for negative values other than EOF, which a plain char
           // above 0x7F can give.
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

void ModeDialog::OnInitDialog() {
  const UINT adapters = direct3d_.GetAdapterCount();
  for (UINT i = 0; i < adapters; ++i) {
    D3DADAPTER_IDENTIFIER8 identifier;
    direct3d_.GetAdapterIdentifier(i, 0, &identifier);
    controls_.AddAdapter(identifier.Description);
  }
  std::uint32_t preselected = 0;
  if (const auto stored = settings_.Read(); stored && stored->lastAdapter) {
    preselected = *stored->lastAdapter;
  }
  // With a stored adapter of 2 and only two adapters now present, the first one is taken.
  if (preselected >= adapters) preselected = 0;
  controls_.SelectAdapter(static_cast<int>(preselected));
  OnAdapterChanged();
}

void ModeDialog::OnAdapterChanged() {
  choice_.adapter = static_cast<UINT>(std::max(controls_.SelectedAdapter(), 0));

  std::string preferred;
  if (const auto stored = settings_.Read();
      stored && stored->lastMode && FitsTextBuffer(*stored->lastMode)) {
    preferred = *stored->lastMode;
  }
  // A mode chosen for one adapter carries over to the next one that offers the same line.
  if (const int selected = controls_.SelectedMode(); selected >= 0) {
    // Read before ClearModes empties the list; a line selected there overrides the stored mode.
    const std::string line = controls_.ModeLineAt(selected);
    if (FitsTextBuffer(line)) preferred = line;
  }

  controls_.ClearModes();
  choice_.modes.clear();
  const UINT count = direct3d_.GetAdapterModeCount(choice_.adapter);
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode;
    direct3d_.EnumAdapterModes(choice_.adapter, i, &mode);
    choice_.modes.push_back({mode.Width, mode.Height, mode.RefreshRate, mode.Format});
    controls_.AddMode(ModeLine(choice_.modes.back()));
  }

  int match = 0;
  for (int i = 0; i < controls_.ModeCount(); ++i) {
    // An empty preference matches the first line; a preference that is only the beginning of a
    // line matches too.
    if (StartsWithIgnoringCase(controls_.ModeLineAt(i), preferred)) {
      match = i;
      break;
    }
  }
  controls_.SelectMode(match);
}

bool ModeDialog::OnOk() {
  if (choice_.modes.empty()) return false;
  const int selected = controls_.SelectedMode();
  // No selection (a negative index) falls back to the first mode, which the check for an empty
  // list guarantees to exist.
  const bool valid = selected >= 0 && static_cast<std::size_t>(selected) < choice_.modes.size();
  choice_.mode = choice_.modes[valid ? static_cast<std::size_t>(selected) : 0];

  std::optional<std::string> line;
  if (selected >= 0) {
    line = controls_.ModeLineAt(selected);
    // Without a line, Write keeps the mode stored earlier.
    if (!FitsTextBuffer(*line)) line.reset();
  }
  // A settings file that cannot be written loses nothing but the memory of this choice.
  settings_.Write(static_cast<std::uint32_t>(std::max(controls_.SelectedAdapter(), 0)), line);
  return true;
}

std::optional<ModeChoice> RunModeDialog(IDirect3D8& direct3d, ModeDialogView* view) {
  if (!view) {
    Display::ShowNoScreen();
    return std::nullopt;
  }
  ModeChoice choice;
  const SettingsStore settings;
  ModeDialog dialog(direct3d, settings, *view, choice);
  // The lambdas refer to locals of this function, so they must not be called after it returns.
  const ModeDialogHandlers handlers{
      .initDialog = [&] { dialog.OnInitDialog(); },
      .adapterChanged = [&] { dialog.OnAdapterChanged(); },
      .ok = [&] { return dialog.OnOk(); },
  };
  if (view->Run(handlers) != ModeDialogView::kOk) return std::nullopt;
  return choice;
}
