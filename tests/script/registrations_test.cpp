// The record table is the one place a record kind is written: the player's registries hold a
// command or effect for each of its rows and nothing else, and every tool names each row's
// record and parameters from it. A new row (and its command or effect class) is therefore all a
// new kind needs; a consumer with a list of its own fails here for that row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/command_registry.h"
#include "script/effect_registry.h"
#include "script/record_kinds.h"
#include "script/script_format.h"
#include "support/show_folder.h"
#include "support/temp_dir.h"
#include "tools/script_text/script_compiler.h"
#include "tools/script_text/script_decompiler.h"
#include "tools/show_check/show_check.h"

namespace {

// A parameter of that role as the text form writes it.
std::string ValueFor(const ParamMeaning& param) {
  switch (param.role) {
    case ParamRole::kFile:
    case ParamRole::kTexture:
    case ParamRole::kName:
      return "\"x\"";
    case ParamRole::kReal:
      return "1.0";
    default:
      return "1";
  }
}

std::string ParamsFor(std::span<const ParamMeaning> params) {
  std::string text;
  for (const ParamMeaning& param : params) text += " " + ValueFor(param);
  return text;
}

// "name 1, other 2": how check lists the parameters.
std::string FirstNamed(std::span<const ParamMeaning> params) {
  return params.empty() ? std::string() : std::string(params[0].name) + " ";
}

TEST(Registrations, ThePlayerHasACommandAndAnEffectForEveryRowAndNoOther) {
  for (const CommandKind& kind : kCommandKinds) {
    EXPECT_TRUE(script_format::TypeInRange(kind.type)) << kind.name;
    EXPECT_NE(CommandRegistry::Instance().Find(kind.type), nullptr) << kind.name;
    EXPECT_FALSE(kind.name.empty()) << kind.type;
  }
  for (const EffectKind& kind : kEffectKinds) {
    EXPECT_NE(EffectRegistry::Instance().Find(kind.name), nullptr) << kind.name;
  }
  EXPECT_EQ(CommandRegistry::Instance().Unnamed(), std::vector<std::int32_t>{});
  EXPECT_EQ(EffectRegistry::Instance().Unnamed(), std::vector<std::string>{});
}

TEST(Registrations, ATypeOutOfRangeOrWithoutARowIsRefused) {
  struct : CommandFactory {
    std::unique_ptr<Command> Create(const ParamList&, const ShowServices&) const override {
      return nullptr;
    }
  } factory;
  CommandRegistry registry;
  for (const std::int32_t type : {-1, 0, kCommandTypeCount, 127}) registry.Register(type, factory);
  registry.Register(command_type::kShowLayer, factory);
  EXPECT_EQ(registry.Unnamed(), (std::vector<std::int32_t>{-1, 0, kCommandTypeCount, 127}));

  struct : EffectFactory {
    std::unique_ptr<Effect> Create(const ParamList&, const ShowServices&) const override {
      return nullptr;
    }
  } effect;
  EffectRegistry effects;
  effects.Register("Fade", effect);
  effects.Register("Scrol", effect);
  EXPECT_EQ(effects.Unnamed(), std::vector<std::string>{"Scrol"});
}

TEST(Registrations, EveryRowCompilesDecompilesAndIsListedByCheckByItsNames) {
  const CommandKind& effect = *FindCommandKind(command_type::kCreateEffect);
  std::string timeline;
  std::vector<std::string> listed;
  for (const CommandKind& kind : kCommandKinds) {
    if (kind.type == effect.type) continue;
    timeline += "0 " + std::string(kind.name) + ParamsFor(kind.params) + "\n";
    listed.push_back(std::string(kind.name) + " " + FirstNamed(kind.params));
  }
  for (const EffectKind& kind : kEffectKinds) {
    timeline += "0 effect \"" + std::string(kind.name) + "\" 0 1 0" + ParamsFor(kind.params) + "\n";
    listed.push_back("effect " + std::string(kind.name) + " origin 0, layer 1, target 0, " +
                     FirstNamed(kind.params));
  }
  const std::vector<std::uint8_t> compiled = CompileScript(timeline, "timeline.txt");
  const std::string decompiled = DecompileScript(compiled, CommandRegistry::Instance());
  EXPECT_EQ(CompileScript(decompiled, "decompiled.txt"), compiled) << decompiled;
  for (const CommandKind& kind : kCommandKinds) {
    EXPECT_NE(decompiled.find(" " + std::string(kind.name) + " "), std::string::npos) << kind.name;
  }

  const TempDir dir;
  WriteShowText(dir.path(), "timeline.txt", timeline);
  const CheckReport report = CheckShow(*OpenShowContent(dir.path()));
  std::string lines;
  for (const std::string& line : report.records) lines += line + "\n";
  for (const std::string& expected : listed) {
    EXPECT_NE(lines.find(expected), std::string::npos) << expected << " in\n" << lines;
  }
  for (const CheckProblem& problem : report.problems) {
    EXPECT_EQ(problem.text.find("skipped"), std::string::npos) << problem.text;
  }
}

}  // namespace
