/*
 * Maps type numbers to factories and turns record bodies into commands. Registrations fill the
 * map; Create then passes a body through Check, hands its parsed parameters to the factory found
 * and stamps the start time on the result.
 */
#include "script/command_registry.h"

#include "script/param_reader.h"
#include "script/script_format.h"

namespace sf = script_format;

// Built on the first call, so a static initialiser in another source file can register whatever
// the order in which the files' statics are set up.
CommandRegistry& CommandRegistry::Instance() {
  static CommandRegistry registry;
  return registry;
}

void CommandRegistry::Register(std::int32_t type, const CommandFactory& factory) {
  factories_[type] = &factory;
}

const CommandFactory* CommandRegistry::Find(std::int32_t type) const {
  const auto found = factories_.find(type);
  return found == factories_.end() ? nullptr : found->second;
}

std::vector<std::int32_t> CommandRegistry::Unnamed() const {
  std::vector<std::int32_t> types;
  for (const auto& [type, factory] : factories_) {
    if (FindCommandKind(type) == nullptr || !sf::TypeInRange(type)) types.push_back(type);
  }
  return types;
}

RecordVerdict CommandRegistry::Check(std::span<const std::uint8_t> body) const {
  if (body.size() < sf::kHeaderSize) return RecordVerdict::kTooShort;
  const std::int32_t type = sf::TypeOf(body);
  if (!sf::TypeInRange(type)) return RecordVerdict::kTypeOutOfRange;
  if (Find(type) == nullptr) return RecordVerdict::kNoFactory;
  return RecordVerdict::kAccepted;
}

std::unique_ptr<Command> CommandRegistry::Create(std::span<const std::uint8_t> body,
                                                 const ShowServices& services) const {
  if (Check(body) != RecordVerdict::kAccepted) return nullptr;
  // Check has proved that Find gives a factory here; the factory itself may still return null,
  // which is passed on.
  auto command = Find(sf::TypeOf(body))->Create(ReadParamList(sf::ParamAreaOf(body)), services);
  if (command) command->start = sf::StartOf(body);
  return command;
}
