#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/effect.h"
#include "script/param.h"
#include "stage/display.h"
#include "stage/render_targets.h"
#include "support/player_show.h"

// The show's files in the player's archive, which the effects read through the process's
// singletons. The pattern picture is 64 × 64: red in its top-left quarter, green top right, blue
// bottom left, white bottom right.
inline constexpr char kPatternName[] = "pattern.bmp";
inline constexpr char kCreditsName[] = "credits.txt";
inline constexpr char kCreditsText[] = "Scrolling text\r\n\r\nfor the show\r\n";
// Every kind of line end, and a line wider than the page.
inline constexpr char kLineEndsName[] = "line ends.txt";
inline constexpr char kLineEndsText[] = "A\n\rB\rC\r\nWWWWWWWWWWWWWWWWWWWWWWWW\n";

// Every test draws on one 640 × 480 display: its back buffer's viewport is (0, 60) 640 × 360.
class EffectTest : public ::testing::Test {
 public:
  static constexpr UINT kWidth = 640;
  static constexpr UINT kHeight = 480;
  static constexpr UINT kTop = 60;  // first row of the 16:9 viewport
  static constexpr UINT kBottom = 420;

 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  static std::unique_ptr<Effect> Make(const std::string& name, const ParamList& params,
                                      std::int32_t target = 0);
  // One frame as the frame loop draws it: the clears armed, the back buffer's viewport filled
  // with the background (the bars stay black), then the effect. Returns what Render returned.
  static bool Frame(Effect& effect, std::int32_t elapsed, D3DCOLOR background = 0xFF000000);
  // The pixels of a slot's colour surface, top row first, alpha included.
  static std::vector<std::uint32_t> Pixels(UINT slot = 0);
  static std::uint32_t Rgb(const std::vector<std::uint32_t>& pixels, UINT x, UINT y,
                           UINT width = kWidth) {
    return pixels[y * width + x] & 0xFFFFFF;
  }
  // Depth test and writes and lighting on and blending off, as the next effect expects, told
  // by what probe quads draw. Leaves slot 0 selected.
  static void ExpectStateForNextEffect();

  static IDirect3DDevice8* device() { return Display::Instance().device(); }
  static RenderTargets& targets() { return RenderTargets::Instance(); }
};

ParamList Params(std::initializer_list<Param> params);
inline Param Int(std::int32_t value) { return Param::FromInteger(value); }
inline Param Text(const std::string& value) { return Param::FromText(value); }
