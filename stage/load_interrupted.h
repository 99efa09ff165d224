#pragma once

#include <stdexcept>

// The user ended the show (Esc, or the window closed) while it was still loading. No failure:
// the player ends as after the show, without a message.
class LoadInterrupted : public std::runtime_error {
 public:
  LoadInterrupted() : std::runtime_error("interrupted while loading") {}
};
