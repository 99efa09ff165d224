#pragma once

#include <chrono>

// Waits for the next vertical retrace where the driver's swap does not: retraces are taken to
// come at the display's refresh rate, counted from the first wait.
class RetracePacer {
 public:
  explicit RetracePacer(unsigned refreshRate);
  void WaitForRetrace();

 private:
  std::chrono::nanoseconds period_;
  std::chrono::steady_clock::time_point next_{};
  bool started_ = false;
};
