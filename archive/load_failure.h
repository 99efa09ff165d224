#pragma once

#include <stdexcept>
#include <string>

// A failure while loading show data. Its text is what the user is shown, unchanged, so it is
// either one of the fixed texts ("Damaged data", "Cannot open file demo.dat", ...) or a text
// composed for the occasion ("Unsupported effect ...").
class LoadFailure : public std::runtime_error {
 public:
  explicit LoadFailure(const std::string& text) : std::runtime_error(text) {}
};
