// The command types on the player's own layer table, render targets and music.
#include <gtest/gtest.h>

#include "app/start_up.h"
#include "script/command_registry.h"
#include "script/layer.h"
#include "stage/music.h"
#include "stage/render_targets.h"

namespace {

// Keeps every parameter it is given, in call order, so a test can compare the whole history at
// once instead of only the last value.
class RecordingEffect : public Effect {
 public:
  bool Render(std::int32_t) override { return true; }
  void SetParam(std::int32_t number, std::int32_t value) override {
    params.emplace_back(number, value);
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> params;
};

Param Integer(std::int32_t value) { return Param::FromInteger(value); }

// Runs a command the way a record would: the type number picks the factory, the factory builds the
// command from the parameters, and the command executes at once. The assertion returns from this
// helper only, so after an unknown type the calling test still carries on.
void Execute(std::int32_t type, const ParamList& params) {
  const CommandFactory* factory = CommandRegistry::Instance().Find(type);
  ASSERT_NE(factory, nullptr) << "type " << type;
  factory->Create(params, PlayerServices(nullptr))->Execute();
}

class TimelineCommands : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the display and the render targets are shared by its tests
  // and are not reset between them, unlike the layers.
  static void SetUpTestSuite() {
    ASSERT_TRUE(Display::Instance().InitOffScreen(640, 480));
    RenderTargets::Instance().Init(true);
  }
  void SetUp() override {
    // The layer table outlives each test; fresh layers drop the effects and flags an earlier test
    // left behind.
    for (std::size_t i = 0; i < LayerTable::size(); ++i) LayerTable::Instance()[i] = Layer();
  }
  // The layer takes ownership of the effect. The returned pointer is only for looking at it and
  // must not be used once the layer is replaced, as the next SetUp does.
  RecordingEffect* InstallInLayer(std::size_t index) {
    auto effect = std::make_unique<RecordingEffect>();
    RecordingEffect* raw = effect.get();
    LayerTable::Instance()[index].Install(std::move(effect));
    return raw;
  }
};

TEST_F(TimelineCommands, ShowLayerSetsTheFlagWithOrWithoutAnEffect) {
  Layer& layer = LayerTable::Instance()[3];
  Execute(3, {Integer(3), Integer(0)});
  EXPECT_FALSE(layer.visible);
  // A flag of 2 shows the layer too, so the value need not be exactly 1.
  Execute(3, {Integer(3), Integer(2)});
  EXPECT_TRUE(layer.visible);
  // Layer numbers outside the table, and records too short, address nothing.
  Execute(3, {Integer(8), Integer(0)});
  Execute(3, {Integer(-1), Integer(0)});
  Execute(3, {});
  EXPECT_FALSE(LayerTable::Instance()[0].visible);  // the missing flag reads as 0
}

TEST_F(TimelineCommands, TargetAndParameterOfALayersEffect) {
  RecordingEffect* effect = InstallInLayer(5);
  Execute(7, {Integer(5), Integer(2)});
  EXPECT_EQ(effect->target, 2);
  Execute(8, {Integer(5), Integer(1), Integer(0xFF8000)});
  // The record has no value after parameter number 4, so the effect receives 0, the {4, 0} below.
  Execute(8, {Integer(5), Integer(4)});
  EXPECT_EQ(effect->params,
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 0xFF8000}, {4, 0}}));
  // Empty layers and numbers outside the table: nothing happens.
  Execute(7, {Integer(6), Integer(2)});
  Execute(8, {Integer(6), Integer(1), Integer(1)});
  Execute(8, {Integer(99), Integer(1), Integer(1)});
  EXPECT_EQ(effect->params.size(), 2u);
}

TEST_F(TimelineCommands, RenderTargetCommands) {
  RenderTargets& targets = RenderTargets::Instance();
  Execute(5, {Integer(2), Integer(256), Integer(128)});
  // Slots count from 0, so creating slot 2 makes the count 3. Releasing its texture further down
  // leaves the count as it is.
  ASSERT_EQ(targets.Count(), 3u);
  EXPECT_TRUE(targets.Slot(2).texture);
  EXPECT_EQ(targets.Current(), 2u);  // created and selected
  Execute(4, {Integer(2), Integer(1)});
  EXPECT_TRUE(targets.Slot(2).autoClear);
  Execute(4, {Integer(2), Integer(0)});
  EXPECT_FALSE(targets.Slot(2).autoClear);
  Execute(6, {Integer(2)});
  EXPECT_FALSE(targets.Slot(2).texture);
  Execute(5, {});  // slot 0 is not an off-screen slot
  EXPECT_EQ(targets.Count(), 3u);
}

TEST_F(TimelineCommands, PlayMusicWithoutTheFileRunsSilent) {
  // The start time of 5000 must not show up in Time: with no sound playing it stays at -1.
  Execute(1, {Integer(5000), Param::FromText("no-such-music.ogg")});
  EXPECT_EQ(Music::Instance().Time(), -1);
  Execute(1, {});
  EXPECT_EQ(Music::Instance().Time(), -1);
}

}  // namespace
