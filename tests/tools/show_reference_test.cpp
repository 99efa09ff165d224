// docs/show-reference.md names every effect and command with the parameters the tools know them
// by, so that the reference and demotool check cannot drift apart.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "script/record_kinds.h"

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

TEST(ShowReference, NamesEveryEffectWithItsParametersAndSettings) {
  const std::string reference = Reference();
  for (const EffectKind& kind : kEffectKinds) {
    const std::string name(kind.name);
    const std::string record =
        "START effect \"" + name + "\" ORIGIN LAYER TARGET" + Placeholders(kind.params) + "`";
    EXPECT_NE(reference.find("### `" + name + "`"), std::string::npos) << name;
    EXPECT_NE(reference.find(record), std::string::npos) << record;
    for (std::size_t number = 0; number < kind.settings.size(); ++number) {
      const std::string row =
          "| " + std::to_string(number) + " | " + std::string(kind.settings[number].name) + ":";
      EXPECT_NE(reference.find(row), std::string::npos) << row;
    }
  }
}

TEST(ShowReference, NamesEveryCommandWithItsParameters) {
  const std::string reference = Reference();
  for (const CommandKind& kind : kCommandKinds) {
    const std::string record = "`START " + std::string(kind.name) + Placeholders(kind.params);
    EXPECT_NE(reference.find(record), std::string::npos) << record;
  }
}

}  // namespace
