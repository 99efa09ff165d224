#include "platform/gl/retrace_pacer.h"

#include <functional>
#include <thread>

#include "platform/testing.h"

namespace {

std::function<void(std::chrono::nanoseconds)>& Sleep() {
  static std::function<void(std::chrono::nanoseconds)> sleep;
  return sleep;
}

}  // namespace

void platform_testing::SetRetraceSleep(std::function<void(std::chrono::nanoseconds)> sleep) {
  Sleep() = std::move(sleep);
}

// A mode without a refresh rate is taken as the usual 60 Hz.
RetracePacer::RetracePacer(unsigned refreshRate)
    : period_(std::chrono::nanoseconds(1'000'000'000) / (refreshRate ? refreshRate : 60)) {}

void RetracePacer::WaitForRetrace() {
  const auto now = std::chrono::steady_clock::now();
  if (!started_) {
    started_ = true;
    next_ = now;
  }
  // The first retrace strictly after now.
  if (next_ <= now) next_ += ((now - next_) / period_ + 1) * period_;
  const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(next_ - now);
  if (Sleep()) {
    Sleep()(wait);
  } else {
    std::this_thread::sleep_for(wait);
  }
}
