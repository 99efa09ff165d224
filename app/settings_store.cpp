/*
 * Keeps the last adapter and mode in a small text file of name=value lines. Read takes the lines
 * it knows and ignores the rest; Write builds a complete new file beside the old one and renames
 * it into place, first calling Read when it is given no mode. Lines with other names are therefore
 * dropped by a write.
 */
#include "app/settings_store.h"

#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr std::string_view kLastAdapter = "Last Adapter";
constexpr std::string_view kLastMode = "Last Mode";

std::optional<std::uint32_t> ParseUnsigned32(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number in range: "12x" stops at the x and 4294967296 does not fit, so
  // both give nothing.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::string SettingsStore::DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // A relative path counts as unset.
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home != nullptr ? home : "") + "/.config";
  }
  return folder + "/Vellmark/Demo Engine/settings.ini";
}

std::optional<StoredSettings> SettingsStore::Read() const {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return std::nullopt;
  StoredSettings settings;
  for (std::string line; std::getline(in, line);) {
    // Only the first '=' splits the line, so a value may contain more of them; for a repeated name
    // the last line decides.
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string_view name(line.data(), equals);
    const std::string_view value(line.data() + equals + 1, line.size() - equals - 1);
    if (name == kLastAdapter) {
      settings.lastAdapter = ParseUnsigned32(value);
    } else if (name == kLastMode) {
      settings.lastMode = std::string(value);
    }
  }
  if (in.bad()) return std::nullopt;
  return settings;
}

bool SettingsStore::Write(std::uint32_t lastAdapter,
                          const std::optional<std::string>& lastMode) const {
  std::optional<std::string> mode = lastMode;
  if (!mode) {
    // The rename replaces the whole file, so the earlier mode has to be copied into the new one.
    if (const auto stored = Read()) mode = stored->lastMode;
  }
  // A line break in the text would end the value early; such a mode is not stored.
  if (mode && mode->find_first_of("\r\n") != std::string::npos) mode.reset();

  std::error_code error;
  const std::filesystem::path file(path_);
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return false;
  const std::string temporary = path_ + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << kLastAdapter << '=' << lastAdapter << '\n';
    if (mode) out << kLastMode << '=' << *mode << '\n';
    // Flushing brings out buffered write errors before the check; the end of the block then closes
    // the file before the rename.
    out.flush();
    if (!out) {
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}
