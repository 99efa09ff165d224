#pragma once

#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A mistake in a command line; the tool prints it with a pointer to its --help.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& text) : std::runtime_error(text) {}
};

// The arguments of one command. Options are taken out by name first; what is left must be
// positional, so a misspelt option is reported instead of being read as a file name.
class Arguments {
 public:
  explicit Arguments(std::span<const std::string_view> arguments);

  // --name or -n, anywhere on the line.
  bool Flag(std::string_view name, std::string_view shortName = {});
  // --name VALUE, --name=VALUE or -n VALUE.
  std::optional<std::string> Option(std::string_view name, std::string_view shortName = {});
  // The remaining arguments, at least one for each of the names of the required ones and at most
  // maximum of them; an unknown option, a missing argument (by its name) or one too many is a
  // UsageError. "--" ends the options.
  std::vector<std::string> Positionals(std::initializer_list<std::string_view> required,
                                       std::size_t maximum);
  std::vector<std::string> Positionals(std::initializer_list<std::string_view> required) {
    return Positionals(required, required.size());
  }
  // Refuses an unknown option now, before the command checks what it requires, so that a
  // misspelt option is not reported as a missing one.
  void CheckOptions() const;

  static constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();

 private:
  std::vector<std::string> arguments_;
};

// Parses a whole decimal number within [minimum, maximum], or throws a UsageError naming what.
long ParseNumber(std::string_view text, long minimum, long maximum, std::string_view what);
