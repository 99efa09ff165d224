// Every command and effect type of the engine is in the player's registries: one line per
// registering source file.
#include <gtest/gtest.h>

#include <string_view>

#include "script/command_registry.h"
#include "script/effect_registry.h"

namespace {

struct CommandRegistration {
  std::int32_t type;
  std::string_view source;
};
const CommandRegistration kCommands[] = {
    {2, "script/commands/create_effect_command.cpp"},
};

// Effect types by their registered names, e.g. {"Fade", "effects/fade.cpp"}.
struct EffectRegistration {
  std::string_view name;
  std::string_view source;
};
const std::vector<EffectRegistration> kEffects = {
    {"DeformTarget", "effects/deform_target.cpp"},
    {"Fade", "effects/fade.cpp"},
    {"Image", "effects/image.cpp"},
    {"Scanlines", "effects/scanlines.cpp"},
    {"Scene", "scene/scene.cpp"},
    {"Scroll", "effects/scroll.cpp"},
    {"ThickGrid", "effects/thick_grid.cpp"},
};

TEST(Registrations, EverySourceFileRegisteredItsType) {
  for (const auto& [type, source] : kCommands) {
    EXPECT_NE(CommandRegistry::Instance().Find(type), nullptr) << source;
  }
  for (const auto& [name, source] : kEffects) {
    EXPECT_NE(EffectRegistry::Instance().Find(name), nullptr) << source;
  }
}

}  // namespace
