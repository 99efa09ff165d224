// The timeline runs its commands in file order as the clock passes their start times.
#include "script/timeline.h"

#include <gtest/gtest.h>

#include "archive/archive.h"
#include "recording_commands.h"
#include "script/commands/create_effect_command.h"
#include "support/temp_dir.h"
#include "tools/common/archive_writer.h"
#include "tools/script_text/script_writer.h"

namespace {

using Names = std::vector<std::string>;

TEST(Timeline, RunsInFileOrderAndStopsAtTheFirstCommandNotDue) {
  CommandLog log;
  RecordingFactory factory(log);
  CommandRegistry registry;
  registry.Register(1, factory);
  ScriptWriter script;
  script.Record(1, 1000, ParamWriter().Text("first").bytes());
  script.Record(1, 500, ParamWriter().Text("second").bytes());
  script.Record(1, 2000, ParamWriter().Text("third").bytes());
  script.Record(1, -40, ParamWriter().Text("fourth").bytes());

  Timeline timeline;
  timeline.Decode(script.bytes(), registry, {});
  timeline.RunDue(600);
  EXPECT_TRUE(log.executed.empty());
  timeline.RunDue(1000);
  EXPECT_EQ(log.executed, (Names{"first", "second"}));
  timeline.RunDue(1999);
  EXPECT_EQ(log.executed.size(), 2u);
  EXPECT_FALSE(timeline.Finished());
  timeline.RunDue(2000);  // the negative start waited for the commands before it
  EXPECT_EQ(log.executed, (Names{"first", "second", "third", "fourth"}));
  EXPECT_TRUE(timeline.Finished());
  timeline.RunDue(5000);
  EXPECT_EQ(log.executed.size(), 4u);
}

TEST(Timeline, ANegativeStartIsDueAtTheFirstFrame) {
  CommandLog log;
  RecordingFactory factory(log);
  CommandRegistry registry;
  registry.Register(3, factory);
  ScriptWriter script;
  script.Record(3, std::numeric_limits<std::int32_t>::min(), ParamWriter().Text("early").bytes());
  Timeline timeline;
  EXPECT_TRUE(timeline.Finished());
  timeline.Decode(script.bytes(), registry, {});
  EXPECT_FALSE(timeline.Finished());
  timeline.RunDue(0);
  EXPECT_EQ(log.executed, Names{"early"});
}

// The player's path: demo.script from demo.dat in the working directory, through the player's
// registry with its create-effect command.
TEST(Timeline, LoadReadsTheScriptOfThePlayersArchive) {
  ScriptWriter script;
  // Inert (layer 8), so the unknown name is never looked up.
  script.Record(CreateEffectCommand::kType, 10,
                ParamWriter().Text("NoSuchEffect").Integer(0).Integer(8).Integer(0).bytes());
  script.Record(0, 0, {});  // no command for type 0
  FileBlock block;
  block.name = "demo.script";
  block.data = script.bytes();
  block.unpackedSize = static_cast<std::uint32_t>(block.data.size());
  ArchiveWriter writer(true);
  writer.Add(block);

  const TempDir folder;
  folder.Write("demo.dat", writer.Bytes());
  const WorkingDirectory inFolder(folder.path());
  LayerTable layers;
  Timeline timeline;
  timeline.Load({.layers = &layers, .archive = &Archive::Instance()});
  EXPECT_FALSE(timeline.Finished());
  timeline.RunDue(9);
  EXPECT_FALSE(timeline.Finished());
  timeline.RunDue(10);
  EXPECT_TRUE(timeline.Finished());
}

}  // namespace
