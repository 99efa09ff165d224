#pragma once

// While one lives, an interrupt (Ctrl-C), a termination request or a lost terminal no longer
// ends the process
// at once but is noted, so that a capture can stop between pictures and remove what it has
// not finished. The earlier handling comes back when it ends.
class Interruption {
 public:
  Interruption();
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;
  ~Interruption();

  // Whether an interrupt, a termination request or a hang-up has come while one lived.
  static bool Requested();
};
