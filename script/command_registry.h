#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "script/command.h"

// Why a record yields a command or not.
enum class RecordVerdict { kAccepted, kTooShort, kTypeOutOfRange, kNoFactory };

// Command factories by type number. The player's registry is filled by static initialisers of
// the command types (RegisterCommand); tests make registries of their own.
class CommandRegistry {
 public:
  static CommandRegistry& Instance();

  // A later registration under the same type replaces the earlier one. The factory must
  // outlive the registry (static factory objects do).
  void Register(std::int32_t type, const CommandFactory& factory);
  const CommandFactory* Find(std::int32_t type) const;
  // The registered types that have no row in the record table (out of range or unnamed): the
  // player would skip their records and the tools could not name them.
  std::vector<std::int32_t> Unnamed() const;

  // Whether a record body would become a command: it holds a type and a start time, its type is
  // in range and has a factory.
  RecordVerdict Check(std::span<const std::uint8_t> body) const;
  // The command of one record body with its start time set, or none when the record is
  // rejected. A factory's failure passes through.
  std::unique_ptr<Command> Create(std::span<const std::uint8_t> body,
                                  const ShowServices& services) const;

 private:
  std::map<std::int32_t, const CommandFactory*> factories_;
};

// Registers a command type in the player's registry; one static object per command type.
struct RegisterCommand {
  RegisterCommand(std::int32_t type, const CommandFactory& factory) {
    CommandRegistry::Instance().Register(type, factory);
  }
};
