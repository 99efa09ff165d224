/*
 * Turns the shared packing options and the environment into a PackOptions, and supplies the
 * progress callback that goes with them.
 */
#include "tools/demotool/pack_options.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tools/packer/method20_compressor.h"
#include "tools/packer/work_pool.h"

namespace {

// Below this much input a progress bar would only flicker.
constexpr std::uint64_t kProgressThreshold = 4 << 20;
constexpr long kMaxThreads = 1024;

// An unset or empty variable means no fixed date. Trailing characters are refused, so "12x"
// throws, and so does "abc", where end stays at the start of the text.
std::optional<std::int64_t> SourceDateEpoch() {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (value == nullptr || *value == '\0') return std::nullopt;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would look
  // like a bad value.
  errno = 0;
  const long long seconds = std::strtoll(value, &end, 10);
  if (errno != 0 || *end != '\0' || seconds < 0) {
    throw std::runtime_error(std::string("SOURCE_DATE_EPOCH is not a number of seconds: ") + value);
  }
  return seconds;
}

}  // namespace

PackOptions ReadPackOptions(Arguments& arguments) {
  PackOptions options;
  options.scramble = arguments.Flag("--scramble");
  if (const auto level = arguments.Option("--level")) {
    options.level = static_cast<int>(ParseNumber(*level, Method20Compressor::kMinLevel,
                                                 Method20Compressor::kMaxLevel, "--level"));
  }
  options.threads = AvailableProcessors();
  if (const auto threads = arguments.Option("--threads")) {
    options.threads = static_cast<int>(ParseNumber(*threads, 1, kMaxThreads, "--threads"));
  }
  options.fixedTime = SourceDateEpoch();
  return options;
}

PackProgress TerminalPackProgress(ProgressBar& bar) {
  if (!::isatty(STDERR_FILENO)) return {};
  return [&bar](std::uint64_t done, std::uint64_t total) {
    // The total is known only once packing calls back, so the size test sits here.
    if (total >= kProgressThreshold) bar.Show(done, total);
  };
}
