#include "tools/show_check/show_check.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/limits.h"
#include "script/command_registry.h"
#include "script/effect_registry.h"
#include "script/layer.h"
#include "script/record_kinds.h"
#include "script/show_budget.h"
#include "textures/texture_list.h"
#include "tools/scene_builder/scene_summary.h"
#include "tools/script_text/script_compiler.h"
#include "tools/script_text/script_listing.h"
#include "tools/script_text/spelling.h"
#include "tools/script_text/text_syntax.h"

namespace {

namespace ct = command_type;
constexpr std::size_t kEffectCommonParams = 4;
constexpr auto kSlots = static_cast<std::int32_t>(limits::kRenderTargetSlots);

std::string Hex(std::int32_t value) {
  char hex[12];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<std::uint32_t>(value));
  return hex;
}

std::string ValueText(const Param& param, ParamRole role) {
  switch (role) {
    case ParamRole::kColor:
      return Hex(param.integer);
    case ParamRole::kReal:
      return FormatReal(param.real);
    case ParamRole::kFile:
    case ParamRole::kTexture:
    case ParamRole::kName:
      return QuoteText(param.text);
    default:
      return std::to_string(param.integer);
  }
}

// "name value" for each parameter that has a meaning; extra ones by position.
std::string NamedParams(std::span<const StoredParam> params,
                        std::span<const ParamMeaning> meanings) {
  std::string text;
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (!text.empty()) text += ", ";
    if (i < meanings.size()) {
      text += std::string(meanings[i].name) + " " + ValueText(params[i].param, meanings[i].role);
    } else {
      text += "extra " + ValueText(params[i].param, ParamRole::kNumber);
    }
  }
  for (std::size_t i = params.size(); i < meanings.size(); ++i) {
    if (!text.empty()) text += ", ";
    text += std::string(meanings[i].name) + " missing";
  }
  return text;
}

std::string Time(std::int32_t milliseconds) { return FormatStartTime(milliseconds); }

struct Installed {
  std::string name;
  std::optional<std::int32_t> end;  // unknown for a scrolling text
};

struct LayerState {
  bool visible = true;
  std::int32_t hiddenAt = 0;
  std::optional<Installed> effect;
};

// Walks the script as the player runs it: in script order, each command at the later of its
// start and the time the one before it ran.
class Walk {
 public:
  explicit Walk(const ShowContent& show, CheckReport& report) : show_(show), report_(report) {}

  void Run();

 private:
  void Problem(bool error, std::string text) {
    report_.problems.push_back({error, where_, placed_, std::move(text)});
  }
  // Problems found from now on concern the bytes at offset of entry: named by the line of the
  // source they come from when that is known, else as what.
  void At(std::string_view entry, std::size_t offset, std::string what) {
    where_ = show_.PlaceOf(entry, offset);
    placed_ = !where_.empty();
    if (!placed_) where_ = std::move(what);
  }
  void ReadTextures();
  // A budget the player's load would run past: an error, and the load fails there.
  void OverBudget(const BudgetExceeded& failure, bool namesFile);
  // Charges a file an effect loads to the budget as the player would; false once past it (the
  // first time an error), when the file is not loaded any more.
  bool Afford(const std::string& file);
  void ChargeText(const std::string& file);
  // Effects on shown layers that have ended by time t leave their layers.
  void EndEffectsBy(std::int32_t t);
  void Record(const ListedRecord& record, std::size_t number);
  std::string Effect(std::span<const StoredParam> params);
  void Uses(std::int32_t slot, const std::string& who);
  void Finish();

  const ShowContent& show_;
  CheckReport& report_;
  std::int32_t now_ = 0;
  std::string where_ = "textures.script";  // what the problems found now concern
  bool placed_ = false;                    // where_ is a place in a source, "FILE:LINE"
  std::array<LayerState, 8> layers_;
  std::array<bool, kSlots> made_ = {true, false, false, false};
  std::vector<std::string> textureNames_;
  ShowBudget budget_;
  bool overBudget_ = false;
};

void Walk::OverBudget(const BudgetExceeded& failure, bool namesFile) {
  overBudget_ = true;
  Problem(true, (namesFile ? QuoteText(failure.file()) + ": " : std::string()) + failure.reason() +
                    ": the player's load fails with \"Damaged data\"");
}

bool Walk::Afford(const std::string& file) {
  if (overBudget_) return false;
  try {
    budget_.ChargeEffectFile(file, show_.Size(file).value_or(0));
  } catch (const BudgetExceeded& failure) {
    OverBudget(failure, true);
  }
  return !overBudget_;
}

void Walk::ChargeText(const std::string& file) {
  if (!Afford(file)) return;
  try {
    std::vector<std::uint8_t> bytes;
    show_.Load(file, bytes);
    budget_.ChargeText(file,
                       CountTextLines({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
  } catch (const BudgetExceeded& failure) {
    OverBudget(failure, true);
  }
}

void Walk::ReadTextures() {
  std::vector<std::uint8_t> bytes;
  if (!show_.Load("textures.script", bytes)) return;
  for (const TextureRecord& record : ReadTextureList(bytes).records) {
    At("textures.script", record.offset, "textures.script");
    textureNames_.push_back(record.name);
    if (!show_.Has(record.name)) {
      Problem(false, "the texture list names " + QuoteText(record.name) +
                         ", which is not in the archive: its texture stays empty");
    }
  }
}

void Walk::EndEffectsBy(std::int32_t t) {
  for (LayerState& layer : layers_) {
    if (layer.visible && layer.effect && layer.effect->end && *layer.effect->end <= t) {
      layer.effect.reset();
    }
  }
}

void Walk::Uses(std::int32_t slot, const std::string& who) {
  if (slot < 0 || slot >= kSlots) {
    Problem(false, who + " target " + std::to_string(slot) + ", which does not exist (0 to 3)");
  } else if (!made_[static_cast<std::size_t>(slot)]) {
    Problem(false, who + " target " + std::to_string(slot) + ", which is not made at " +
                       Time(now_) + " (target-create first)");
  }
}

std::string Walk::Effect(std::span<const StoredParam> params) {
  const std::string name = params.empty() ? "" : std::string(NameOf(params[0].param));
  // The name, origin, layer and target.
  const auto common = FindCommandKind(ct::kCreateEffect)->params;
  const std::size_t own = std::min(params.size(), kEffectCommonParams);
  std::string line = "effect " + (name.empty() ? std::string("(no name)") : name);
  if (own > 1) line += " " + NamedParams(params.subspan(1, own - 1), common.subspan(1, own - 1));
  if (params.size() < kEffectCommonParams || !LayerTable::Valid(params[2].param.integer)) {
    Problem(false,
            "an effect record needs a name, an origin, a layer 0 to 7 and a target: this "
            "one does nothing");
    return line;
  }
  const std::int32_t origin = params[1].param.integer, layer = params[2].param.integer,
                     target = params[3].param.integer;
  const EffectKind* kind = FindEffectKind(name);
  if (EffectRegistry::Instance().Find(name) == nullptr || kind == nullptr) {
    const auto meant = ClosestName(name, EffectNames());
    Problem(true, "unknown effect " + QuoteText(name) +
                      (meant ? " (did you mean " + QuoteText(*meant) + "?)" : std::string()) +
                      ": the player's load fails with \"Unsupported effect\"");
    return line;
  }
  const auto rest = params.subspan(kEffectCommonParams);
  line += ", " + NamedParams(rest, kind->params);
  const auto at = [&](std::size_t i) { return i < rest.size() ? rest[i].param : Param{}; };
  std::optional<std::int32_t> duration;
  if (name == "Scene") {
    std::vector<std::uint8_t> bytes;
    const std::string file(NameOf(at(0)));
    if (!show_.Has(file)) {
      Problem(true, "the scene file " + QuoteText(file) +
                        " is not in the archive: the load fails with \"Damaged data\"");
    } else if (Afford(file) && show_.Load(file, bytes)) {
      try {
        duration = SummariseScene(bytes).duration;
      } catch (const std::exception& failure) {
        Problem(true, "the scene file " + QuoteText(file) + " does not load: " + failure.what());
      }
    }
  } else if (name == "Scroll") {
    const std::string file(NameOf(at(0)));
    if (!show_.Has(file)) {
      Problem(false, "the text " + QuoteText(file) + " is not in the archive: the page is empty");
    } else {
      ChargeText(file);
    }
  } else {
    if (name == "Image") {
      const std::string& picture = at(0).text;
      if (std::find(textureNames_.begin(), textureNames_.end(), picture) == textureNames_.end()) {
        Problem(false, "the picture " + QuoteText(picture) +
                           " is not in the texture list: Image draws its place white");
      }
    }
    if (name == "DeformTarget") Uses(at(0).integer, "DeformTarget reads");
    const auto& list = kind->params;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].name == "duration") duration = at(i).integer;
    }
  }
  Uses(target, name + " draws into");
  Installed installed{name, std::nullopt};
  if (duration) {
    installed.end = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{origin} + *duration, INT32_MIN, INT32_MAX));
    line += "; runs " + Time(std::max(now_, origin)) + " to " + Time(*installed.end);
  } else {
    line += "; runs from " + Time(std::max(now_, origin)) + " until its text has scrolled by";
  }
  layers_[static_cast<std::size_t>(layer)].effect = std::move(installed);
  return line;
}

void Walk::Record(const ListedRecord& record, std::size_t number) {
  At("demo.script", record.offset, "record " + std::to_string(number));
  if (!record.start || !record.type) {
    report_.records.push_back("(unreadable bytes at offset " + std::to_string(record.offset) + ")");
    Problem(false, "the bytes at offset " + std::to_string(record.offset) +
                       " are no record: the player stops reading there");
    return;
  }
  const std::int32_t type = *record.type;
  const std::string_view command = CommandName(type);
  std::string line = Time(*record.start) + "  ";
  if (!record.accepted) {
    report_.records.push_back(line + "skipped: " + record.reason);
    Problem(false, "skipped by the player: " + record.reason);
    return;
  }
  if (*record.start < now_) {
    Problem(false, "starts at " + Time(*record.start) + ", before a record above it: it " +
                       "runs at " + Time(now_) + ", as commands run in script order");
  }
  now_ = std::max(now_, *record.start);
  EndEffectsBy(now_);
  const auto params = std::span<const StoredParam>(record.params);
  const auto integer = [&](std::size_t i) {
    return i < params.size() ? params[i].param.integer : 0;
  };
  const auto layerAt = [&](std::size_t i) -> LayerState* {
    const std::int32_t index = integer(i);
    return LayerTable::Valid(index) ? &layers_[static_cast<std::size_t>(index)] : nullptr;
  };
  const CommandKind* kind = FindCommandKind(type);
  const auto meanings = kind == nullptr ? std::span<const ParamMeaning>() : kind->params;
  if (type == ct::kCreateEffect) {
    line += Effect(params);
  } else if (type != ct::kSetEffectParam) {
    line += std::string(command) + " " + NamedParams(params, meanings);
  }
  switch (type) {
    case ct::kPlayMusic:
      if (const std::string problem =
              show_.MusicProblem(params.size() > 1 ? params[1].param.text : "");
          !problem.empty()) {
        Problem(false, "music: " + problem + "; the show runs silent on the counter clock");
      }
      break;
    case ct::kShowLayer:
      if (LayerState* layer = layerAt(0)) {
        const bool visible = integer(1) != 0;
        if (layer->visible && !visible) layer->hiddenAt = now_;
        layer->visible = visible;
      }
      break;
    case ct::kCreateTarget:
    case ct::kReleaseTarget:
      if (integer(0) < 1 || integer(0) >= kSlots) {
        Problem(false, std::string(command) + " acts only on targets 1 to 3, not " +
                           std::to_string(integer(0)));
      } else {
        made_[static_cast<std::size_t>(integer(0))] = type == ct::kCreateTarget;
      }
      break;
    case ct::kSetTarget:
    case ct::kSetEffectParam: {
      LayerState* layer = layerAt(0);
      const bool holds = layer != nullptr && layer->effect.has_value();
      const EffectKind* effect = holds ? FindEffectKind(layer->effect->name) : nullptr;
      const ParamMeaning* setting = effect != nullptr && type == ct::kSetEffectParam
                                        ? FindEffectSetting(*effect, integer(1))
                                        : nullptr;
      if (setting) {
        line += "param layer " + std::to_string(integer(0)) + ", " + layer->effect->name + " " +
                std::string(setting->name) + " " +
                ValueText(params.size() > 2 ? params[2].param : Param{}, setting->role);
      } else if (type == ct::kSetEffectParam) {
        line += "param " + NamedParams(params, meanings);
      }
      if (!holds) {
        Problem(false, std::string(command) + " for layer " + std::to_string(integer(0)) +
                           ", which holds no effect at " + Time(now_) + ": nothing happens");
      } else if (type == ct::kSetTarget) {
        Uses(integer(1), layer->effect->name + " draws into");
      } else if (!setting) {
        Problem(false, layer->effect->name + " has no setting " + std::to_string(integer(1)) +
                           ": the param command is ignored");
      }
      break;
    }
    default:
      break;
  }
  report_.records.push_back(line);
}

void Walk::Finish() {
  std::int32_t length = now_;
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    const LayerState& layer = layers_[i];
    if (!layer.effect) continue;
    if (!layer.visible) {
      where_ = "layer " + std::to_string(i);
      placed_ = false;
      Problem(true, "hidden for good at " + Time(layer.hiddenAt) + " while its " +
                        layer.effect->name +
                        " has not ended: the layer stays active and the show never ends");
      report_.length.reset();
      return;
    }
    if (layer.effect->end) {
      length = std::max(length, *layer.effect->end);
    } else {
      report_.atLeast = true;
    }
  }
  report_.length = length;
}

void Walk::Run() {
  std::vector<std::uint8_t> script;
  if (!show_.Load("demo.script", script)) {
    where_ = "demo.script";
    placed_ = false;
    Problem(true, "there is no demo.script: the show ends at once");
    report_.length = 0;
    return;
  }
  ReadTextures();
  try {
    ShowBudget::CheckScript(script);
  } catch (const BudgetExceeded& failure) {
    // Nothing of the script is listed: the player makes none of its commands.
    where_ = "demo.script";
    OverBudget(failure, false);
    report_.length = 0;
    return;
  }
  const std::vector<ListedRecord> records = ListScript(script, CommandRegistry::Instance());
  for (std::size_t i = 0; i < records.size(); ++i) Record(records[i], i + 1);
  Finish();
}

}  // namespace

bool CheckReport::HasErrors() const {
  return std::any_of(problems.begin(), problems.end(), [](const auto& p) { return p.error; });
}

CheckReport CheckShow(const ShowContent& show) {
  CheckReport report;
  Walk(show, report).Run();
  return report;
}

std::string CheckListingText(const CheckReport& report) {
  std::string text;
  for (const std::string& line : report.records) text += line + "\n";
  if (!report.length) {
    text += "length: never ends\n";
  } else {
    text += "length: " + std::string(report.atLeast ? "at least " : "") +
            FormatStartTime(*report.length) + "\n";
  }
  return text;
}

std::string ProblemLine(const std::string& name, const CheckProblem& problem) {
  const std::string kind = problem.error ? "error: " : "warning: ";
  if (problem.placed) return problem.where + ": " + kind + problem.text;
  return name + ": " + kind + (problem.where.empty() ? "" : problem.where + ": ") + problem.text;
}

std::string CheckProblemsText(const std::string& name, const CheckReport& report) {
  std::string text;
  for (const CheckProblem& problem : report.problems) text += ProblemLine(name, problem) + "\n";
  return text;
}
