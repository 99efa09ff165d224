/*
 * Takes a command line apart in stages over one shared list: Flag and Option erase what they
 * match, and Positionals returns what is left. A command must therefore ask for every option it
 * knows before CheckOptions or Positionals runs, since both refuse any option still there.
 * Searching and checking stop at "--", so what follows it is positional even with a leading dash.
 */
#include "tools/common/arguments.h"

#include <charconv>

#include "base/printable.h"

Arguments::Arguments(std::span<const std::string_view> arguments)
    : arguments_(arguments.begin(), arguments.end()) {}

namespace {
// Without the check for an empty short name, an empty argument would match an option that has
// none.
bool Names(std::string_view argument, std::string_view name, std::string_view shortName) {
  return argument == name || (!shortName.empty() && argument == shortName);
}
}  // namespace

bool Arguments::Flag(std::string_view name, std::string_view shortName) {
  for (auto it = arguments_.begin(); it != arguments_.end() && *it != "--"; ++it) {
    if (Names(*it, name, shortName)) {
      // One occurrence goes per call; a repeated flag stays in the list for the next call or for
      // CheckOptions to refuse.
      arguments_.erase(it);
      return true;
    }
  }
  return false;
}

std::optional<std::string> Arguments::Option(std::string_view name, std::string_view shortName) {
  for (auto it = arguments_.begin(); it != arguments_.end() && *it != "--"; ++it) {
    // The '=' must follow the name directly: for "--out", "--out=x" gives "x" while "--output=x"
    // is passed over. "--out=" gives an empty value.
    if (it->starts_with(name) && it->size() > name.size() && (*it)[name.size()] == '=') {
      std::string value = it->substr(name.size() + 1);
      arguments_.erase(it);
      return value;
    }
    if (Names(*it, name, shortName)) {
      if (it + 1 == arguments_.end()) throw UsageError(std::string(name) + " needs a value");
      // The next argument is the value whatever it looks like, even with a leading dash. It is
      // copied before the erase destroys it.
      std::string value = *(it + 1);
      arguments_.erase(it, it + 2);
      return value;
    }
  }
  return std::nullopt;
}

namespace {

// A lone "-" is no option and stays positional.
bool IsOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

}  // namespace

void Arguments::CheckOptions() const {
  for (const auto& argument : arguments_) {
    if (argument == "--") return;
    if (IsOption(argument)) throw UsageError("unknown option '" + Printable(argument) + "'");
  }
}

std::vector<std::string> Arguments::Positionals(std::initializer_list<std::string_view> required,
                                                std::size_t maximum) {
  CheckOptions();
  std::vector<std::string> positionals;
  bool optionsEnded = false;
  for (const auto& argument : arguments_) {
    // Only the first "--" is dropped; a second one is an ordinary positional.
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else {
      positionals.push_back(argument);
    }
  }
  if (positionals.size() < required.size()) {
    // The count found is also the index of the first name lacking: with two required and one
    // given, the second is named.
    throw UsageError("missing argument " + std::string(required.begin()[positionals.size()]));
  }
  if (positionals.size() > maximum) {
    throw UsageError("too many arguments: '" + Printable(positionals[maximum]) + "' is one more");
  }
  return positionals;
}

long ParseNumber(std::string_view text, long minimum, long maximum, std::string_view what) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that is no digit, so "12x" is caught by the end not being
  // reached; empty text and a value too large for long come back as errors.
  if (error != std::errc() || end != text.data() + text.size() || value < minimum ||
      value > maximum) {
    throw UsageError(std::string(what) + " must be a number from " + std::to_string(minimum) +
                     " to " + std::to_string(maximum));
  }
  return value;
}
