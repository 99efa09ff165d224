// docs/show-reference.md names every effect and command with the parameters the tools know them
// by, so that the reference and demotool check cannot drift apart.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "script/effect_registry.h"
#include "tools/script_text/command_names.h"
#include "tools/script_text/record_schema.h"

namespace {

std::string Reference() {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "../../docs/show-reference.md";
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "fog end" as the reference writes it in a record: FOG_END.
std::string Placeholders(std::span<const ParamMeaning> params) {
  std::string text;
  for (const ParamMeaning& param : params) {
    text += ' ';
    for (const char c : param.name) text += c == ' ' ? '_' : static_cast<char>(std::toupper(c));
  }
  return text;
}

TEST(ShowReference, NamesEveryRegisteredEffectWithItsParameters) {
  const std::string reference = Reference();
  const auto names = EffectRegistry::Instance().Names();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    const auto params = EffectParams(name);
    ASSERT_TRUE(params) << name << " is registered but has no parameter names";
    const std::string record =
        "START effect \"" + name + "\" ORIGIN LAYER TARGET" + Placeholders(*params) + "`";
    EXPECT_NE(reference.find("### `" + name + "`"), std::string::npos) << name;
    EXPECT_NE(reference.find(record), std::string::npos) << record;
  }
}

TEST(ShowReference, NamesEveryCommandWithItsParameters) {
  const std::string reference = Reference();
  for (std::int32_t type = 1; type <= 8; ++type) {
    const std::string record =
        "`START " + std::string(CommandName(type)) + Placeholders(CommandParams(type));
    EXPECT_NE(reference.find(record), std::string::npos) << record;
  }
}

}  // namespace
