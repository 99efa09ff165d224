#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The mode dialog's two remembered values, as they were stored.
struct StoredSettings {
  std::optional<std::uint32_t> lastAdapter;
  std::optional<std::string> lastMode;
};

// The per-user settings file: lines "Last Adapter=N" and "Last Mode=TEXT" in
// $XDG_CONFIG_HOME/Vellmark/Demo Engine/settings.ini (~/.config when XDG_CONFIG_HOME is unset).
// A missing or unreadable file reads as no settings at all; a value that is missing or not of
// its type reads as absent. Writing replaces the file atomically.
class SettingsStore {
 public:
  static std::string DefaultPath();

  explicit SettingsStore(std::string path = DefaultPath()) : path_(std::move(path)) {}

  // Nothing when the file cannot be opened for reading.
  std::optional<StoredSettings> Read() const;
  // Stores the adapter, and the mode when one is given (an earlier mode stays otherwise);
  // false when the folder or the file cannot be written.
  bool Write(std::uint32_t lastAdapter, const std::optional<std::string>& lastMode) const;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
