#pragma once

// While one lives, an interrupt (Ctrl-C) or a termination request no longer ends the process
// at once but is noted, so that a capture can stop between pictures and remove what it has
// not finished. The earlier handling comes back when it ends.
class Interruption {
 public:
  Interruption();
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;
  ~Interruption();

  // Whether an interrupt or a termination request has come while one lived.
  static bool Requested();
};
