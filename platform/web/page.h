#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/d3d8_types.h"
#include "platform/dialog/mode_dialog_view.h"

// What the player's entry in a browser asks of the page around it.
namespace page {

// Calls pass at each of the browser's frames until it returns false, then done once. Returns at
// once: a browser frame must end for the page to show it.
void RunEachFrame(std::function<bool()> pass, std::function<void()> done);
// Hands the page a picture, A8R8G8B8 texels with rows top down, as a PNG (for ?at=MS).
void ShowPicture(const std::uint32_t* texels, UINT width, UINT height, UINT pitchTexels);
// Tells the page that a frame of the show is drawn at this show time (it counts them).
void FrameDrawn(std::int32_t time);
// Tells the page how many pictures a second a span of the show was drawn and read back at.
void ShowFrameRate(double framesPerSecond);
// Tells the page that the show has ended.
void ShowEnded();
// Stores the settings file in the browser's local storage, from where the page puts it back
// before the next start.
void KeepFile(const std::string& path);

}  // namespace page

// The "Choose Mode" form of the page: its adapter and mode lists.
class PageModeControls final : public ModeDialogControls {
 public:
  void AddAdapter(const std::string& description) override;
  void SelectAdapter(int index) override;
  int SelectedAdapter() const override;
  void ClearModes() override;
  void AddMode(const std::string& line) override;
  void SelectMode(int index) override;
  int SelectedMode() const override;
  std::string ModeLineAt(int index) const override;
  int ModeCount() const override;
};
