#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "script/command_registry.h"
#include "script/param_reader.h"

// One record of a script as the player's loader sees it, or the unread tail that ends the walk.
struct ListedRecord {
  std::uint32_t offset = 0;
  std::optional<std::uint32_t> length;  // none when the length field itself is cut off
  std::span<const std::uint8_t> bytes;  // the record's length field and body, or the tail
  bool accepted = false;
  std::string reason;  // why not, when not accepted
  // Present when the body holds a type and a start time.
  std::optional<std::int32_t> type;
  std::optional<std::int32_t> start;
  std::vector<StoredParam> params;  // decoded for every record with a start time
  std::size_t paramCount = 0;       // in the record; params may keep fewer
};

// Walks a script exactly as the player's loader does and judges every record with the
// registry's checks; effects are not created. Each record keeps its first kept parameters, so
// that a tool that names only those costs what a record's name does, not a few dozen bytes
// for each of its millions of numbers.
std::vector<ListedRecord> ListScript(std::span<const std::uint8_t> script,
                                     const CommandRegistry& registry, std::size_t kept = SIZE_MAX);

// {"records": [{"offset", "length", "accepted", "reason", "type", "start", "params": [{"kind",
// "text", "integer", "real", "cutOff"}]}]}
std::string ScriptListingJson(const std::vector<ListedRecord>& records);
// A table for people: one line per record, one indented line per parameter.
std::string ScriptListingText(const std::string& path, const std::vector<ListedRecord>& records);

// A real as the text formats write it: the shortest decimal that reads back as the same float.
std::string FormatReal(float value);
