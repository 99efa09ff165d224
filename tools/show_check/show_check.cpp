/*
 * Predicts how the player will run a show, and lists what would fail, stay invisible or never end,
 * without drawing anything. CheckShow hands a Walk the show's content; it reports damaged entries,
 * reads the texture list, checks the script's budget and then takes the records in script order.
 * Each record updates a model of the player's clock, layers, render targets and load budget, and
 * later checks read that state, so the order of the steps matters. Findings go into the
 * CheckReport with the place last set, and the functions at the end turn the report into text.
 */
#include "tools/show_check/show_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "base/limits.h"
#include "base/printable.h"
#include "effects/scroll_layout.h"
#include "platform/d3dx8.h"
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
// The name, origin, layer and target that open an effect record; the parameters of the effect's
// own kind follow.
constexpr std::size_t kEffectCommonParams = 4;
// Signed, because it is compared with integers from the script, which may be negative.
constexpr auto kSlots = static_cast<std::int32_t>(limits::kRenderTargetSlots);

std::string Hex(std::int32_t value) {
  // Ten characters and the terminator fit. The cast makes a negative value print as its bits: -1
  // becomes 0xFFFFFFFF.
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
  // Picks up where the stored parameters ended: with two of three given, only the third is called
  // missing. With enough parameters it does not run.
  for (std::size_t i = params.size(); i < meanings.size(); ++i) {
    if (!text.empty()) text += ", ";
    text += std::string(meanings[i].name) + " missing";
  }
  return text;
}

std::string Time(std::int32_t milliseconds) { return FormatStartTime(milliseconds); }

// An effect as it sits on a layer. The target and clear colour are kept up to date by later
// commands, not just taken from the record that created it.
struct Installed {
  std::string name;
  std::optional<std::int32_t> end;  // unknown when its length cannot be told beforehand
  std::int32_t target = 0;
  std::int32_t clearColor = 0;  // a Scene's setting 1
  bool clearReported = false;   // that its clear colour never shows
};

// Visibility belongs to the layer and outlives the effects on it; hiddenAt has a meaning only
// while visible is false.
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
    // The place is copied at this moment, so where_ and placed_ must be set before a problem is
    // raised.
    if (!quiet_) report_.problems.push_back({error, where_, placed_, std::move(text)});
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
  // One record; ramp holds the records written by the same line of the source (a ramp's), which
  // are listed as one line, at the first of them.
  void Record(const ListedRecord& record, std::size_t number,
              std::span<const ListedRecord* const> ramp);
  std::string RampLine(std::span<const ListedRecord* const> ramp) const;
  // A time as the listing shows it: with bar and beat when the show has a tempo.
  std::string Stamp(std::int32_t milliseconds) const {
    return Time(milliseconds) + (tempo_ ? " " + tempo_->BarBeat(milliseconds) : std::string());
  }
  std::string Effect(std::span<const StoredParam> params);
  void Uses(std::int32_t slot, const std::string& who);
  // How long the Scroll of that text file and speed runs, as the player lays out its page;
  // none when its font cannot be had here.
  std::optional<std::int32_t> ScrollLength(const std::string& file, std::int32_t speed);
  void Released(std::int32_t slot);
  // A Scene's clear colour shows only when the Scene selects its target first in a frame.
  void ClearColoursShadowed();
  void Finish();

  const ShowContent& show_;
  CheckReport& report_;
  std::int32_t now_ = 0;
  std::string where_ = "textures.script";  // what the problems found now concern
  bool placed_ = false;                    // where_ is a place in a source, "FILE:LINE"
  bool quiet_ = false;  // for the records of a ramp after its first: its line said it all
  std::array<LayerState, 8> layers_;
  // Slot 0 exists and clears itself from the start, and no command changes that: the target and
  // auto-clear commands act only on slots 1 and up.
  std::array<bool, kSlots> made_ = {true, false, false, false};
  std::array<bool, kSlots> autoClear_ = {true, false, false, false};
  std::vector<std::string> textureNames_;
  ShowBudget budget_;
  // Once set it stays set: from then on no file is charged or loaded, and the budget error is not
  // repeated for each later effect.
  bool overBudget_ = false;
  // Only numbers of zero and above; the surfaces of a scene are looked up here.
  std::vector<std::int32_t> textureNumbers_;
  // Initialised from show_, which must therefore stay declared before it.
  std::optional<Tempo> tempo_ = show_.BeatGrid();
  // Made when the first Scroll needs measuring, then shared by all of them.
  Ref<ID3DXFont> scrollFont_;
  bool scrollFontTried_ = false;
};

void Walk::OverBudget(const BudgetExceeded& failure, bool namesFile) {
  overBudget_ = true;
  Problem(true, (namesFile ? QuoteText(failure.file()) + ": " : std::string()) + failure.reason() +
                    ": the player's load fails with \"Damaged data\"");
}

bool Walk::Afford(const std::string& file) {
  if (overBudget_) return false;
  try {
    // A file whose size is not known is charged as empty.
    budget_.ChargeEffectFile(file, show_.Size(file).value_or(0));
  } catch (const BudgetExceeded& failure) {
    OverBudget(failure, true);
  }
  return !overBudget_;
}

void Walk::ChargeText(const std::string& file) {
  // A text is charged twice, for its bytes and then for its lines. The lines are counted only if
  // the bytes still fitted.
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
  // Without a list both texture tables stay empty, so each Image and each numbered scene surface
  // is reported where it is used.
  if (!show_.Load("textures.script", bytes)) return;
  for (const TextureRecord& record : ReadTextureList(bytes).records) {
    At("textures.script", record.offset, "textures.script");
    textureNames_.push_back(record.name);
    if (record.index >= 0) textureNumbers_.push_back(record.index);
    if (!show_.Has(record.name)) {
      Problem(false, "the texture list names " + QuoteText(record.name) +
                         ", which is not in the archive: its texture stays empty");
    }
  }
}

void Walk::EndEffectsBy(std::int32_t t) {
  for (LayerState& layer : layers_) {
    // An end at exactly t counts as over. Effects on hidden layers stay even when their time is
    // past, and those without a known end stay too; Finish deals with both.
    if (layer.visible && layer.effect && layer.effect->end && *layer.effect->end <= t) {
      layer.effect.reset();
    }
  }
}

void Walk::Uses(std::int32_t slot, const std::string& who) {
  // This range test also guards the index into made_ below.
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
  // A short record may hold fewer than the common parameters; own keeps both subspans below within
  // what is there, and the test for more than one keeps own - 1 from wrapping.
  const std::size_t own = std::min(params.size(), kEffectCommonParams);
  std::string line = "effect " + (name.empty() ? std::string("(no name)") : Printable(name));
  if (own > 1) line += " " + NamedParams(params.subspan(1, own - 1), common.subspan(1, own - 1));
  // The count is tested first, since the layer is read from the third parameter.
  if (params.size() < kEffectCommonParams || !LayerTable::Valid(params[2].param.integer)) {
    Problem(false,
            "an effect record needs a name, an origin, a layer 0 to 7 and a target: this "
            "one does nothing");
    return line;
  }
  const std::int32_t origin = params[1].param.integer, layer = params[2].param.integer,
                     target = params[3].param.integer;
  const EffectKind* kind = FindEffectKind(name);
  // The effect has to be known both to the registry and to the table of kinds, whose parameter
  // meanings are used from here on.
  if (EffectRegistry::Instance().Find(name) == nullptr || kind == nullptr) {
    const auto meant = ClosestName(name, EffectNames());
    Problem(true, "unknown effect " + QuoteText(name) +
                      (meant ? " (did you mean " + QuoteText(*meant) + "?)" : std::string()) +
                      ": the player's load fails with \"Unsupported effect\"");
    return line;
  }
  const auto rest = params.subspan(kEffectCommonParams);
  line += ", " + NamedParams(rest, kind->params);
  // A parameter the record lacks reads as a default Param, so short records pass through the same
  // checks without reading past the end.
  const auto at = [&](std::size_t i) { return i < rest.size() ? rest[i].param : Param{}; };
  std::optional<std::int32_t> duration;
  bool loads = true;  // false: the show's load fails here, so the effect never runs
  if (name == "Scene") {
    std::vector<std::uint8_t> bytes;
    const std::string file(NameOf(at(0)));
    // A scene is taken to fail until its summary has been read; a missing file, a passed budget
    // and an exception all leave it so.
    loads = false;
    if (!show_.Has(file)) {
      Problem(true, "the scene file " + QuoteText(file) +
                        " is not in the archive: the load fails with \"Damaged data\"");
    } else if (Afford(file) && show_.Load(file, bytes)) {
      try {
        const SceneSummary scene = SummariseScene(bytes);
        duration = scene.duration;
        loads = true;
        for (const std::int32_t number : scene.textureNumbers) {
          // Negative numbers are passed over; only a number the list could have given is looked
          // for.
          if (number >= 0 && std::find(textureNumbers_.begin(), textureNumbers_.end(), number) ==
                                 textureNumbers_.end()) {
            Problem(false, "the scene " + QuoteText(file) + " draws with texture number " +
                               std::to_string(number) +
                               ", which the texture list does not number: those surfaces draw "
                               "untextured");
          }
        }
      } catch (const std::exception& failure) {
        Problem(true, "the scene file " + QuoteText(file) + " does not load: " + failure.what());
      }
    }
  } else if (name == "Scroll") {
    const std::string file(NameOf(at(0)));
    if (!show_.Has(file)) {
      // A missing text is only a warning and costs no budget; the effect still goes on to get a
      // length.
      Problem(false, "the text " + QuoteText(file) + " is not in the archive: the page is empty");
    } else {
      ChargeText(file);
    }
    // Past the budget the player loads no more, and the page is not laid out here either.
    if (!overBudget_) duration = ScrollLength(file, at(1).integer);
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
      // The length is found by the parameter's name. A kind without a "duration" leaves it unknown
      // and is treated below as having no known end.
      if (list[i].name == "duration") duration = at(i).integer;
    }
  }
  Uses(target, name + " draws into");
  LayerState& state = layers_[static_cast<std::size_t>(layer)];
  // Returns before anything is installed, so the layer keeps the effect it had in this model.
  if (!loads) {
    line += "; never runs, as the show does not load";
    return line;
  }
  Installed installed{name, std::nullopt, target};
  // A late command shortens the effect, as its end counts from the origin: with origin 1000,
  // duration 5000 and now_ 3000 it runs from 3000 to 6000.
  const std::int32_t from = std::max(now_, origin);
  // Installed without an end, it is not removed as time passes, and Finish can only give a least
  // length for the show.
  if (!duration) {
    line += "; runs from " + Time(from) + " until its text has scrolled by";
    state.effect = std::move(installed);
    return line;
  }
  // Added in 64 bits and then clamped, because origin and duration both come from the script and
  // their sum may not fit in 32.
  installed.end = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(std::int64_t{origin} + *duration, INT32_MIN, INT32_MAX));
  // Strictly before: an effect that ends exactly at now_ is still installed.
  if (*installed.end < now_) {
    // It replaces what the layer held and ends at its first frame.
    line +=
        "; never draws: it ends at " + Time(*installed.end) + ", before it runs at " + Time(now_);
    Problem(false, "never draws: its time, from its origin " + Time(origin) + " for " +
                       std::to_string(*duration) + " ms, has ended at " + Time(*installed.end) +
                       ", before " + Time(now_) + " when it runs" +
                       (state.effect ? "; it only takes " + state.effect->name + " off layer " +
                                           std::to_string(layer)
                                     : std::string()));
    // The old effect is gone although the new one draws nothing, so the layer is left empty.
    state.effect.reset();
    return line;
  }
  line += "; runs " + Time(from) + " to " + Time(*installed.end);
  state.effect = std::move(installed);
  return line;
}

std::optional<std::int32_t> Walk::ScrollLength(const std::string& file, std::int32_t speed) {
  // Without forward movement the length is zero, which puts the end at the origin; the font and
  // the page are not needed for that.
  if (speed <= 0) return 0;
  // exchange returns the old flag, so the font is asked for once only. If that fails, scrollFont_
  // stays empty and every later call returns no length.
  if (!std::exchange(scrollFontTried_, true)) {
    const LOGFONT description = ScrollFontDescription();
    CreateMeasuringFont(&description, scrollFont_.Receive());
  }
  if (!scrollFont_) return std::nullopt;
  std::vector<std::uint8_t> text;
  show_.Load(file, text);
  const ScrollPage page = LayOutScrollText(
      *scrollFont_, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  return ScrollDuration(page.height, speed);
}

void Walk::Released(std::int32_t slot) {
  // Hidden layers are looked at too, since their effects still hold the target. Each effect that
  // draws into the slot gets its own warning.
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    const LayerState& layer = layers_[i];
    if (!layer.effect || layer.effect->target != slot) continue;
    Problem(false, layer.effect->name + " on layer " + std::to_string(i) + " draws into target " +
                       std::to_string(slot) + ", released at " + Time(now_) +
                       ": from then on it draws where the effect drawn before it left the "
                       "device, the screen when none did");
  }
}

void Walk::ClearColoursShadowed() {
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    LayerState& layer = layers_[i];
    if (!layer.visible || !layer.effect || layer.effect->name != "Scene") continue;
    Installed& scene = *layer.effect;
    const std::int32_t slot = scene.target;
    // Only the low 24 bits are tested, so 0xFF000000 counts as black and is passed over. The slot
    // range is tested before autoClear_ is indexed, as an effect may hold a target that does not
    // exist.
    if ((scene.clearColor & 0x00FFFFFF) == 0 || scene.clearReported || slot < 0 || slot >= kSlots ||
        !autoClear_[static_cast<std::size_t>(slot)])
      continue;
    // Layers draw from 7 down to 0: the first to select the target clears it, with black
    // unless it is a Scene.
    for (std::size_t above = layers_.size(); above-- > i + 1;) {
      // Visits the layers above i from the top: for i = 5 it looks at 7, then 6. The first visible
      // one with the same target decides, and the search ends there.
      const LayerState& other = layers_[above];
      if (!other.visible || !other.effect || other.effect->target != slot) continue;
      const std::string until =
          other.effect->end ? " (until " + Time(*other.effect->end) + ")" : std::string();
      Problem(false, "the Scene on layer " + std::to_string(i) + " clears target " +
                         std::to_string(slot) + " with " + Hex(scene.clearColor) +
                         ", which does not show: " + other.effect->name + " on layer " +
                         std::to_string(above) + " draws into it first in each frame" + until +
                         " and clears it " +
                         (other.effect->name == "Scene" ? "with its own colour" : "black"));
      // This check runs after each accepted record; the flag keeps it from repeating the same
      // warning every time.
      scene.clearReported = true;
      break;
    }
  }
}

std::string Walk::RampLine(std::span<const ListedRecord* const> ramp) const {
  const auto value = [](const ListedRecord& record) {
    return record.params.size() > 2 ? record.params[2].param : Param{};
  };
  const auto& first = *ramp.front();
  const auto& last = *ramp.back();
  // An absent layer or setting becomes -1, and the line then falls back to a bare setting number.
  const std::int32_t layer = first.params.empty() ? -1 : first.params[0].param.integer;
  const std::int32_t number = first.params.size() > 1 ? first.params[1].param.integer : -1;
  std::string setting = "setting " + std::to_string(number);
  ParamRole role = ParamRole::kNumber;
  if (LayerTable::Valid(layer)) {
    // The setting's name and role come from the effect on the layer at this moment, so the line
    // has to be made while the ramp's first record is being taken.
    if (const auto& effect = layers_[static_cast<std::size_t>(layer)].effect) {
      if (const EffectKind* kind = FindEffectKind(effect->name)) {
        if (const ParamMeaning* meaning = FindEffectSetting(*kind, number)) {
          setting = effect->name + " " + std::string(meaning->name);
          role = meaning->role;
        }
      }
    }
  }
  return "ramp layer " + std::to_string(layer) + ", " + setting + " " +
         ValueText(value(first), role) + " to " + ValueText(value(last), role) + " until " +
         Stamp(*last.start) + " (" + std::to_string(ramp.size()) + " param records)";
}

void Walk::Record(const ListedRecord& record, std::size_t number,
                  std::span<const ListedRecord* const> ramp) {
  At("demo.script", record.offset, "record " + std::to_string(number));
  // Such bytes have no time or type to act on, so the clock and the layers stay as they are.
  if (!record.start || !record.type) {
    report_.records.push_back("(unreadable bytes at offset " + std::to_string(record.offset) + ")");
    Problem(false, "the bytes at offset " + std::to_string(record.offset) +
                       " are no record: the player stops reading there");
    return;
  }
  const std::int32_t type = *record.type;
  const std::string_view command = CommandName(type);
  std::string line = Stamp(*record.start) + "  ";
  // A source line that wrote a single record is no ramp, and neither are records whose line is
  // unknown, which come with an empty span.
  const bool inRamp = ramp.size() > 1 && type == ct::kSetEffectParam;
  // Compares addresses: ramp points into the same list of records that this one is taken from.
  const bool listed = !inRamp || ramp.front() == &record;
  quiet_ = !listed;
  // A skipped record is listed but does not move the clock or change any layer.
  if (!record.accepted) {
    report_.records.push_back(line + "skipped: " + record.reason);
    Problem(false, "skipped by the player: " + record.reason);
    return;
  }
  if (*record.start < now_) {
    Problem(false, "starts at " + Time(*record.start) + ", before a record above it: it " +
                       "runs at " + Time(now_) + ", as commands run in script order");
  }
  // The clock never goes back: after a record at 8000, one written for 5000 runs at 8000. The
  // warning above needs the old value, so it comes first.
  now_ = std::max(now_, *record.start);
  // Ended effects must leave before the command is looked at, so that a setting for an effect that
  // has just ended is reported as reaching an empty layer.
  EndEffectsBy(now_);
  const auto params = std::span<const StoredParam>(record.params);
  // A missing integer reads as 0, so a record that lacks its layer is checked against layer 0.
  const auto integer = [&](std::size_t i) {
    return i < params.size() ? params[i].param.integer : 0;
  };
  const auto layerAt = [&](std::size_t i) -> LayerState* {
    // Null stands for a layer number out of range; callers test it before use.
    const std::int32_t index = integer(i);
    return LayerTable::Valid(index) ? &layers_[static_cast<std::size_t>(index)] : nullptr;
  };
  const CommandKind* kind = FindCommandKind(type);
  const auto meanings = kind == nullptr ? std::span<const ParamMeaning>() : kind->params;
  // paramCount counts all parameters of the record, params only those kept: 40 in the script with
  // 32 kept leaves 8 to mention at the end of the line.
  const std::size_t unkept = record.paramCount - record.params.size();
  if (inRamp) {
    if (listed) line += RampLine(ramp);
  } else if (type == ct::kCreateEffect) {
    line += Effect(params);
  } else if (type != ct::kSetEffectParam) {
    line += std::string(command) + " " + NamedParams(params, meanings);
  }
  switch (type) {
    case ct::kPlayMusic:
      if (const std::string problem =
              show_.MusicProblem(params.size() > 1 ? params[1].param.text : "");
          !problem.empty()) {
        Problem(false,
                "music: " + Printable(problem) + "; the show runs silent on the counter clock");
      }
      break;
    case ct::kShowLayer:
      if (LayerState* layer = layerAt(0)) {
        const bool visible = integer(1) != 0;
        // Noted only on the change from shown to hidden, so hiding a layer twice keeps the first
        // time.
        if (layer->visible && !visible) layer->hiddenAt = now_;
        layer->visible = visible;
      }
      break;
    case ct::kCreateTarget:
    case ct::kReleaseTarget:
      // The bounds keep slot 0 out of both commands and protect the index into made_.
      if (integer(0) < 1 || integer(0) >= kSlots) {
        Problem(false, std::string(command) + " acts only on targets 1 to 3, not " +
                           std::to_string(integer(0)));
      } else {
        // Releasing a slot that is not made warns about nothing, as no effect loses a target by
        // it.
        if (type == ct::kReleaseTarget && made_[static_cast<std::size_t>(integer(0))]) {
          Released(integer(0));
        }
        made_[static_cast<std::size_t>(integer(0))] = type == ct::kCreateTarget;
      }
      break;
    case ct::kSetAutoClear:
      if (integer(0) >= 1 && integer(0) < kSlots) {
        autoClear_[static_cast<std::size_t>(integer(0))] = integer(1) != 0;
      }
      break;
    case ct::kSetTarget:
    case ct::kSetEffectParam: {
      LayerState* layer = layerAt(0);
      const bool holds = layer != nullptr && layer->effect.has_value();
      const EffectKind* effect = holds ? FindEffectKind(layer->effect->name) : nullptr;
      // Stays null for a target command as well, which is why that command is handled before the
      // test for a missing setting below.
      const ParamMeaning* setting = effect != nullptr && type == ct::kSetEffectParam
                                        ? FindEffectSetting(*effect, integer(1))
                                        : nullptr;
      if (inRamp) {
        // Listed as one line at its first record.
      } else if (setting) {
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
        // Checked against the targets made so far, but stored either way, so a bad slot is what
        // later records see too.
        Uses(integer(1), layer->effect->name + " draws into");
        layer->effect->target = integer(1);
      } else if (!setting) {
        Problem(false, layer->effect->name + " has no setting " + std::to_string(integer(1)) +
                           ": the param command is ignored");
      } else if (setting->role == ParamRole::kColor && setting->name == "clear colour") {
        layer->effect->clearColor = integer(2);
        // A new colour deserves its own warning, so the check that follows the switch may report
        // this Scene again.
        layer->effect->clearReported = false;
      }
      break;
    }
    default:
      break;
  }
  if (unkept > 0) line += " (and " + std::to_string(unkept) + " more parameters)";
  // Runs after the switch, since a change of layer, visibility, target, auto-clear or colour can
  // each hide a clear colour.
  ClearColoursShadowed();
  if (listed) report_.records.push_back(line);
}

void Walk::Finish() {
  // The show lasts at least until its last command; effects can only lengthen it. With that
  // command at 10000 and effects ending at 12000 and 15000, the length is 15000.
  std::int32_t length = now_;
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    const LayerState& layer = layers_[i];
    if (!layer.effect) continue;
    // An effect still held by a hidden layer can no longer end, whatever its time. The first such
    // layer settles the matter, so the others are not looked at.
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
      // An effect of unknown length may outlast the rest, so the figure is only a lower bound.
      report_.atLeast = true;
    }
  }
  report_.length = length;
}

void Walk::Run() {
  // Damage does not stop the check: the entries are read as they are, as the player would.
  for (const ShowContent::Damage& damage : show_.DamagedEntries()) {
    where_ = QuoteText(damage.entry);
    Problem(true, "damaged entry: " + damage.what + "; the player loads it as it is");
  }
  std::vector<std::uint8_t> script;
  if (!show_.Load("demo.script", script)) {
    where_ = "demo.script";
    placed_ = false;
    Problem(true, "there is no demo.script: the show ends at once");
    report_.length = 0;
    return;
  }
  // Has to come before the records, because Effect looks up pictures and scene texture numbers in
  // what this collects.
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
  // More than any record kind names: the rest are counted, not kept.
  constexpr std::size_t kKeptParams = 32;
  // All records are listed before the first is taken, so that a ramp's first record already knows
  // its last one.
  const std::vector<ListedRecord> records =
      ListScript(script, CommandRegistry::Instance(), kKeptParams);
  // The records of each source line: a ramp writes many.
  std::map<std::string, std::vector<const ListedRecord*>> byLine;
  std::vector<std::string> lines;
  for (const ListedRecord& record : records) {
    lines.push_back(show_.PlaceOf("demo.script", record.offset));
    // Records without a known place stay out of the map; otherwise they would all fall together
    // under the empty string and look like one ramp.
    if (!lines.back().empty()) byLine[lines.back()].push_back(&record);
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto group = byLine.find(lines[i]);
    // Records are numbered from 1 in messages. The groups hold pointers into records, which must
    // not change while this loop runs.
    Record(records[i], i + 1,
           group == byLine.end() ? std::span<const ListedRecord* const>() : group->second);
  }
  Finish();
}

}  // namespace

bool CheckReport::HasErrors() const {
  // Warnings alone leave this false.
  return std::any_of(problems.begin(), problems.end(), [](const auto& p) { return p.error; });
}

CheckReport CheckShow(const ShowContent& show) {
  CheckReport report;
  // Walk keeps only references to the show and the report, so both must outlive the run.
  Walk(show, report).Run();
  return report;
}

std::string CheckListingText(const CheckReport& report) {
  std::string text;
  for (const std::string& line : report.records) text += line + "\n";
  // No length is how Finish marks a show that a hidden layer keeps from ending.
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
  // A problem with a source place reads "FILE:LINE: error: text", the form compilers use;
  // otherwise the given name leads, and the entry or layer follows the kind.
  if (problem.placed) return problem.where + ": " + kind + problem.text;
  return name + ": " + kind + (problem.where.empty() ? "" : problem.where + ": ") + problem.text;
}

std::string CheckProblemsText(const std::string& name, const CheckReport& report) {
  std::string text;
  for (const CheckProblem& problem : report.problems) text += ProblemLine(name, problem) + "\n";
  return text;
}
