// The layer table and the create-effect command, with small effects of the tests' own.
#include "script/layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/load_failure.h"
#include "script/commands/create_effect_command.h"
#include "script/effect_registry.h"

using namespace std::string_literals;

namespace {

using Events = std::vector<std::string>;

// Notes every call in a shared log under its name; finishes once elapsed reaches lifetime.
class NotingEffect : public Effect {
 public:
  // In the initializer list the inner params is the argument and the outer one the member. The log
  // is held by reference and must outlive the effect, because the destructor still writes to it.
  NotingEffect(Events& events, std::string name, std::int32_t lifetime, ParamList params)
      : events_(events), name_(std::move(name)), lifetime_(lifetime), params(std::move(params)) {}
  ~NotingEffect() override { events_.push_back(name_ + " destroyed"); }

  // The call is noted before the lifetime is checked, so the finishing frame appears in the log
  // too. With a lifetime of 50, elapsed 49 returns true and 50 returns false.
  bool Render(std::int32_t elapsed) override {
    events_.push_back(name_ + " " + std::to_string(elapsed));
    return elapsed < lifetime_;
  }
  void OnDeviceLost() override { events_.push_back(name_ + " lost"); }

 private:
  Events& events_;
  std::string name_;
  std::int32_t lifetime_;

 public:
  // Public so that the create-effect tests can inspect the list the effect was given.
  ParamList params;
};

// The origin is the show time at which the effect's own clock reads 0: with origin 100, rendering
// at 300 notes 200.
std::unique_ptr<Effect> Noting(Events& events, std::string name, std::int32_t origin = 0,
                               std::int32_t lifetime = 1000) {
  auto effect = std::make_unique<NotingEffect>(events, std::move(name), lifetime, ParamList{});
  effect->origin = origin;
  return effect;
}

// Effects named by the text of their first own parameter, living 1000 ms.
class NotingFactory : public EffectFactory {
 public:
  explicit NotingFactory(Events& events) : events_(events) {}
  std::unique_ptr<Effect> Create(const ParamList& params, const ShowServices&) const override {
    const std::string name = params.empty() ? "unnamed" : params[0].text;
    return std::make_unique<NotingEffect>(events_, name, 1000, params);
  }

 private:
  Events& events_;
};

// Stands for a name that is registered but yields no effect, which must fail the load just as an
// unknown name does.
class NothingFactory : public EffectFactory {
 public:
  std::unique_ptr<Effect> Create(const ParamList&, const ShowServices&) const override {
    return nullptr;
  }
};

TEST(LayerTable, DrawsActiveVisibleLayersFrom7DownTo0) {
  // The log is declared before the table and so destroyed after it; effects still installed at the
  // end of the test write to it from their destructors.
  Events events;
  LayerTable layers;
  layers[0].Install(Noting(events, "zero", 100));
  layers[5].Install(Noting(events, "five", 200));
  layers[3].Install(Noting(events, "three"));
  layers[3].visible = false;
  layers[6].visible = false;  // hidden and empty
  layers.Render(300);
  layers.Render(301);
  // At 300 layer 5 has run for 300 - 200 = 100 and layer 0 for 300 - 100 = 200. Layer 3 is active
  // but hidden, so it leaves no entry.
  EXPECT_EQ(events, (Events{"five 100", "zero 200", "five 101", "zero 201"}));
  EXPECT_TRUE(layers[3].active);
}

TEST(LayerTable, AFinishedEffectLeavesItsLayerInTheSameFrame) {
  Events events;
  LayerTable layers;
  layers[2].Install(Noting(events, "short", 0, 50));
  layers[4].Install(Noting(events, "long", 0, 5000));
  layers.Render(49);
  EXPECT_TRUE(layers.AnyActive());
  layers.Render(50);
  // Layer 4 draws before layer 2. At 50 the short effect gets its last draw, returns false and is
  // destroyed within that same Render call.
  EXPECT_EQ(events, (Events{"long 49", "short 49", "long 50", "short 50", "short destroyed"}));
  EXPECT_FALSE(layers[2].active);
  EXPECT_EQ(layers[2].effect, nullptr);
  // Finishing clears the active flag and the effect but leaves visibility as it was.
  EXPECT_TRUE(layers[2].visible);

  // A hidden active layer is not drawn but keeps the show going.
  layers[4].visible = false;
  // 6000 is past the long effect's 5000 ms, but a hidden effect is not asked to render and so
  // cannot report that it has finished.
  layers.Render(6000);
  EXPECT_TRUE(layers.AnyActive());
  EXPECT_EQ(events.size(), 5u);
  layers[4].visible = true;  // shown again, it draws at its running clock and finishes
  layers.Render(6000);
  EXPECT_FALSE(layers.AnyActive());
  EXPECT_EQ(events.back(), "long destroyed");
}

TEST(LayerTable, ElapsedTimeHoldsAtTheEndsOfTheRange) {
  Events events;
  LayerTable layers;
  // The true difference, 2147483647 - (-2147483648) = 4294967295, does not fit in 32 bits, so the
  // elapsed time must stop at the maximum instead of wrapping to -1.
  layers[1].Install(Noting(events, "far", std::numeric_limits<std::int32_t>::min(), 0));
  layers.Render(std::numeric_limits<std::int32_t>::max());
  // The first entry is read because the lifetime of 0 ends the effect at once, which adds a
  // "destroyed" entry behind it.
  EXPECT_EQ(events.front(), "far " + std::to_string(std::numeric_limits<std::int32_t>::max()));
}

TEST(LayerTable, DeviceLossReachesEveryActiveLayerInIndexOrder) {
  Events events;
  LayerTable layers;
  layers[6].Install(Noting(events, "six"));
  layers[1].Install(Noting(events, "one"));
  layers[1].visible = false;
  layers[3].Install(Noting(events, "three", 0, 0));
  layers.Render(0);  // three finishes
  events.clear();
  layers.OnDeviceLost();
  // Being hidden does not spare layer 1 the notice, whereas layer 3 no longer has an effect to
  // tell. The order runs upwards, opposite to drawing.
  EXPECT_EQ(events, (Events{"one lost", "six lost"}));
}

// Member order matters here: events_ comes first because noting_ refers to it and effects left in
// layers_ write to it when destroyed, and effects_ precedes the factory_ built on it.
class CreateEffect : public ::testing::Test {
 protected:
  CreateEffect() {
    effects_.Register("Noting", noting_);
    effects_.Register("Nothing", nothing_);
  }

  std::unique_ptr<Command> Create(const ParamList& params) {
    return factory_.Create(params, {.layers = &layers_});
  }

  // Builds the list in the order the command expects: effect name, origin, layer, target, then the
  // effect's own parameters.
  static ParamList Params(std::string name, std::int32_t origin, std::int32_t layer,
                          std::int32_t target, std::vector<Param> own = {}) {
    ParamList params = {Param::FromText(name), Param::FromInteger(origin),
                        Param::FromInteger(layer), Param::FromInteger(target)};
    params.insert(params.end(), own.begin(), own.end());
    return params;
  }

  Events events_;
  NotingFactory noting_{events_};
  NothingFactory nothing_;
  EffectRegistry effects_;
  LayerTable layers_;
  CreateEffectFactory factory_{effects_};
};

TEST_F(CreateEffect, MakesTheEffectAtLoadAndInstallsItWhenRun) {
  layers_[3].visible = false;
  auto command =
      Create(Params("Noting", 250, 3, 2, {Param::FromText("mine"), Param::FromInteger(9)}));
  auto& created = dynamic_cast<CreateEffectCommand&>(*command);
  ASSERT_NE(created.effect, nullptr);
  EXPECT_EQ(created.effect->origin, 250);
  EXPECT_EQ(created.effect->target, 2);
  // The four leading parameters are used up by the command, so the effect sees only "mine" and 9.
  const auto& own = dynamic_cast<NotingEffect&>(*created.effect).params;
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[1].integer, 9);
  // Creating the command must not touch the table; the layer changes only when the command is
  // executed.
  EXPECT_FALSE(layers_[3].active);

  command->Execute();
  EXPECT_TRUE(layers_[3].active);
  EXPECT_FALSE(layers_[3].visible);  // showing is another command's business
  layers_[3].visible = true;
  layers_.Render(300);
  // Origin 250 rendered at 300 gives 50.
  EXPECT_EQ(events_, Events{"mine 50"});
}

TEST_F(CreateEffect, ExactlyFourParametersGiveTheEffectAnEmptyList) {
  auto command = Create(Params("Noting", 0, 0, 0));
  EXPECT_TRUE(dynamic_cast<NotingEffect&>(*dynamic_cast<CreateEffectCommand&>(*command).effect)
                  .params.empty());
}

TEST_F(CreateEffect, ASecondEffectForALayerReplacesTheFirst) {
  // Both effects exist before either command runs, as they would after loading a script.
  auto first = Create(Params("Noting", 0, 3, 0, {Param::FromText("first")}));
  auto second = Create(Params("Noting", 100, 3, 0, {Param::FromText("second")}));
  first->Execute();
  layers_.Render(50);
  second->Execute();
  EXPECT_TRUE(layers_[3].active);
  layers_.Render(150);
  // Installing the second effect destroys the first at once, before the next frame. The second
  // then draws at 150 - 100 = 50.
  EXPECT_EQ(events_, (Events{"first 50", "first destroyed", "second 50"}));
}

TEST_F(CreateEffect, InvalidLayersAndShortListsGiveInertCommands) {
  // Layer 8 is just past the last layer, 7. The unknown names in these lists must not fail the
  // load, so an unusable layer or a list shorter than four has to be dealt with before the name is
  // looked up.
  const ParamList cases[] = {
      Params("NoSuchEffect", 0, 8, 0),
      Params("NoSuchEffect", 0, -1, 0),
      Params("Noting", 0, std::numeric_limits<std::int32_t>::min(), 0),
      {Param::FromText("Noting"), Param::FromInteger(0), Param::FromInteger(3)},
      {Param::FromText("NoSuchEffect")},
      {},
  };
  for (const ParamList& params : cases) {
    auto command = Create(params);
    auto& created = dynamic_cast<CreateEffectCommand&>(*command);
    EXPECT_EQ(created.layer, CreateEffectCommand::kInert) << params.size();
    EXPECT_EQ(created.effect, nullptr);
    // Running an inert command must have no effect, although it holds no effect object to install.
    command->Execute();
  }
  EXPECT_FALSE(layers_.AnyActive());
  EXPECT_TRUE(events_.empty());
}

TEST_F(CreateEffect, UnknownNamesFailTheLoadNamingThem) {
  struct Case {
    std::string name;
    std::string message;
  };
  // Names are case-sensitive, so "noting" does not find "Noting". The s suffix keeps the bytes
  // behind the embedded zero, which a plain literal would lose on conversion to std::string.
  const Case cases[] = {
      {"Nope", "Unsupported effect \"Nope\""},        {"noting", "Unsupported effect \"noting\""},
      {"Nothing", "Unsupported effect \"Nothing\""},  // its factory makes no effect
      {"Nope\0tail"s, "Unsupported effect \"Nope\""}, {"", "Unsupported effect \"\""},
  };
  for (const Case& c : cases) {
    try {
      // Layer 7 is valid, so the name alone decides whether the load fails.
      Create(Params(c.name, 0, 7, 0));
      ADD_FAILURE() << c.message;
    } catch (const LoadFailure& failure) {
      EXPECT_EQ(failure.what(), c.message);
    }
  }
  // The name counts up to its first zero byte.
  EXPECT_NE(Create(Params("Noting\0junk"s, 0, 7, 0)), nullptr);
}

}  // namespace
