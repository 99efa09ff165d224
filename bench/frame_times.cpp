// Frame times at the start of a show: plays the show in FOLDER on the real clock in a hidden
// window, with the music on SDL's silent output (which consumes sound at the real rate), and
// times every pass of the frame loop up to show time UNTIL. Each frame reads a pixel back, so
// that its pass waits for its drawing as a presented frame would. Prints the pass in which the
// music started beside the median and the slowest of the 30 passes before and after it, so that
// a load inside a timeline command shows as the one long frame.
//
//   frame_times FOLDER [UNTIL_MS] [WIDTHxHEIGHT]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/start_up.h"
#include "platform/system/message_box.h"
#include "stage/clock.h"
#include "stage/display.h"
#include "stage/music.h"
#include "stage/system_counter.h"

namespace {

struct Pass {
  double milliseconds;
  std::int32_t showTime;  // the clock after the pass
};

constexpr std::size_t kNeighbours = 30;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: frame_times FOLDER [UNTIL_MS] [WIDTHxHEIGHT]\n");
    return 2;
  }
  const std::int32_t until = argc > 2 ? std::stoi(argv[2]) : 2000;
  unsigned width = 1280, height = 720;
  if (argc > 3 && std::sscanf(argv[3], "%ux%u", &width, &height) != 2) return 2;
  std::error_code error;
  std::filesystem::current_path(argv[1], error);
  if (error) {
    std::fprintf(stderr, "frame_times: cannot enter %s\n", argv[1]);
    return 1;
  }
  ShowMessageBoxes(false);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  Display& display = Display::Instance();
  if (!display.InitOffScreen(width, height)) return 1;
  Timeline timeline;
  if (const std::string failure = LoadShow(timeline); !failure.empty()) {
    std::fprintf(stderr, "frame_times: %s\n", failure.c_str());
    return 1;
  }
  Music& music = Music::Instance();
  music.Init();
  SystemCounter counter;
  Clock clock(counter, music);
  clock.Start();
  FrameLoop loop(timeline, clock, display, RenderTargets::Instance(), LayerTable::Instance());
  loop.onFrameDrawn = [&display](std::int32_t) {
    Ref<IDirect3DSurface8> target;
    RECT pixel{0, 0, 1, 1};
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(display.device()->GetRenderTarget(target.Receive())) &&
        SUCCEEDED(target->LockRect(&locked, &pixel, D3DLOCK_READONLY))) {
      target->UnlockRect();
    }
  };

  std::vector<Pass> passes;
  std::size_t musicPass = 0;  // 0: the music has not started
  for (bool going = true; going;) {
    const auto start = std::chrono::steady_clock::now();
    going = loop.Pass();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    passes.push_back({took.count(), clock.Now()});
    if (musicPass == 0 && music.Time() >= 0) musicPass = passes.size();
    going = going && passes.back().showTime < until;
  }
  ShutDownShow();

  if (musicPass == 0) {
    std::printf("  %zu passes to %d ms: no music started\n", passes.size(), passes.back().showTime);
    return 1;
  }
  // The music's pass against its neighbours, which draw about the same pictures.
  const std::size_t at = musicPass - 1;
  std::vector<double> before, after;
  for (std::size_t i = at > kNeighbours ? at - kNeighbours : 1; i < at; ++i) {
    before.push_back(passes[i].milliseconds);
  }
  for (std::size_t i = at + 1; i < std::min(passes.size(), at + 1 + kNeighbours); ++i) {
    after.push_back(passes[i].milliseconds);
  }
  const auto slowest = [](const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
  };
  std::printf(
      "  %ux%u, %zu passes to %d ms; the pass that started the music at %d ms: %.1f ms; the %zu "
      "before it: median %.1f, slowest %.1f ms; the %zu after it: median %.1f, slowest %.1f ms\n",
      width, height, passes.size(), passes.back().showTime, passes[at].showTime,
      passes[at].milliseconds, before.size(), Median(before), slowest(before), after.size(),
      Median(after), slowest(after));
  return 0;
}
