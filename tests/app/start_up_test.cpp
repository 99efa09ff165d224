#include "app/start_up.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "archive/archive.h"
#include "archive/load_failure.h"
#include "platform/testing.h"
#include "script/layer.h"
#include "script/timeline.h"
#include "stage/display.h"
#include "stage/load_interrupted.h"
#include "stage/music.h"
#include "stage/render_targets.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "textures/texture_library.h"
#include "tools/common/archive_writer.h"
#include "tools/script_text/script_compiler.h"

namespace {

// What the loading message box says for each way a load can end.
TEST(StartUp, EveryLoadFailureIsSaidInTheSystemsWords) {
  EXPECT_EQ(LoadFailureOf([] {}), "");
  EXPECT_EQ(LoadFailureOf([] { throw LoadFailure("Cannot open file demo.dat"); }),
            "Cannot open file demo.dat");
  // Memory a file's claim asks for is damage, not std::bad_alloc.
  EXPECT_EQ(LoadFailureOf([] { throw std::bad_alloc(); }), "Damaged data");
  EXPECT_EQ(LoadFailureOf([] { throw std::bad_array_new_length(); }), "Damaged data");
  EXPECT_EQ(LoadFailureOf([] { throw std::runtime_error("something else"); }), "something else");
  // The user's Esc is no failure: the player ends without a message.
  EXPECT_THROW(LoadFailureOf([] { throw LoadInterrupted(); }), LoadInterrupted);
}

// The timeline's part of the load (scenes, texts) reads the window too: Esc there ends the
// player as it does during the loading bar, and without it the same load makes the commands.
TEST(StartUp, EscDuringTheTimelinesLoadEndsIt) {
  const TempDir folder;
  ArchiveWriter writer(false);
  writer.Add(StoredFile("demo.script", CompileScript("0 show 1 1\n500 show 1 0\n", "show.txt")));
  const auto archive = Archive::Open(folder.Write("demo.dat", writer.Bytes()));
  Display display;
  ASSERT_TRUE(display.InitOffScreen(64, 48));
  RenderTargets targets(display);
  targets.Init(true);
  TextureLibrary textures;
  Music music(SoundLibrary::Instance());
  LayerTable layers;
  const ShowServices services{.display = &display,
                              .targets = &targets,
                              .textures = &textures,
                              .music = &music,
                              .layers = &layers,
                              .archive = archive.get()};
  platform_testing::QueueWindowEvent(WindowEvent::Escape);
  Timeline interrupted;
  EXPECT_THROW(interrupted.Load(services), LoadInterrupted);
  Timeline loaded;
  loaded.Load(services);
  EXPECT_EQ(loaded.NextStart(), 0);
  targets.Shutdown();
}

}  // namespace
