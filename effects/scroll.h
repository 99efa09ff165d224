#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "effects/effect_support.h"
#include "effects/scroll_layout.h"
#include "platform/d3d8_device.h"
#include "platform/d3dx8.h"
#include "script/effect.h"

// A text file of the archive as centred lines scrolling upward in 3D: the text is laid out once
// on a page 512 pixels wide, rendered on demand into 512 × 512 textures (strips) and drawn as
// gently twisting grids, blended over what the slot shows. Parameters: the text file's name,
// speed in page pixels per second, one ignored. Construction throws "Unable to create font",
// and BudgetExceeded for a text past what the show's budget leaves.
//
// A speed of 0 or less ends the effect at once. Positions are computed in 64 bits, so long
// shows and times before the effect's start do not overflow. When the strips are rebuilt from
// nothing (the first frame, after a device loss, after a failed texture creation) the line
// cursor starts again from the first line, so the rebuilt strips show every line they cover.
// The font keeps nothing in the device that a reset would lose, so it is left alone then. A slot
// that cannot be selected leaves the picture on the slot selected before.
class Scroll final : public Effect {
 public:
  using TextLine = ScrollLine;
  struct Strip {
    float position;  // whole number p: the strip shows page rows 512 p to 512 p + 511
    Ref<IDirect3DTexture8> texture;
  };

  Scroll(const ParamList& params, const ShowServices& services);
  bool Render(std::int32_t elapsed) override;
  bool Ended(std::int32_t elapsed) const override;
  // The strips' textures live in the default pool; they are made again at the next frame.
  void OnDeviceLost() override { strips_.clear(); }

  const std::vector<TextLine>& lines() const { return lines_; }
  const std::deque<Strip>& strips() const { return strips_; }
  std::int32_t duration() const { return duration_; }

 private:
  EffectOutput output_;
  void Layout(std::string_view text);
  void UpdateStrips(float pos);
  void DrawLines(std::int64_t top, std::int64_t bottom);
  void DrawStrips(float pos);

  Ref<ID3DXFont> font_;
  std::vector<TextLine> lines_;
  std::size_t cursor_ = 0;  // first line that later strips may still need
  std::int32_t speed_;
  std::int32_t duration_ = 0;
  std::deque<Strip> strips_;  // oldest first, at most three
};
