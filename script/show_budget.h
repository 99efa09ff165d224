#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "archive/byte_buffer.h"
#include "archive/load_failure.h"
#include "base/limits.h"

struct ShowServices;

// A show that asks for more than its budget: the player says "Damaged data", as for any data
// it cannot use; the tools say which file, how much and the limit.
class BudgetExceeded : public LoadFailure {
 public:
  BudgetExceeded(std::string file, std::string reason)
      : LoadFailure("Damaged data"), file_(std::move(file)), reason_(std::move(reason)) {}
  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_, reason_;
};

// What one show may hold (the limits of base/limits.h), counted as its load goes.
class ShowBudget {
 public:
  // Counts the records of a script and those that make effects, before any is made.
  static void CheckScript(std::span<const std::uint8_t> script);

  // One more file an effect loads, of the size its entry claims (which bounds what loading it
  // yields), before it is unpacked.
  void ChargeEffectFile(std::string_view file, std::uint64_t bytes);
  // One more scrolling text, of so many lines.
  void ChargeText(std::string_view file, std::uint64_t lines);

 private:
  std::uint64_t effectFileBytes_ = 0;
  std::uint64_t texts_ = 0;
  std::uint64_t textLines_ = 0;
};
// Each of the above throws BudgetExceeded when a count goes past its limit.

// Loads a file of the show's archive that an effect keeps, charged to the show's budget when
// the load has one; false when the archive has no such file.
bool LoadEffectFile(const ShowServices& services, std::string_view name, ByteBuffer& buffer);

// The lines of a text as the Scroll effect reads them: each ends at CR LF, LF or a lone CR.
std::uint64_t CountTextLines(std::string_view text);
