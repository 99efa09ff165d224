// demo-player --help and --version answer without opening anything; the player takes no other
// arguments.
#include <gtest/gtest.h>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

TEST(PlayerArguments, HelpAndVersionPrintAndEndWithoutADisplay) {
  const TempDir empty;  // no demo.dat to open
  const WorkingDirectory inside(empty.path());
  for (const auto& [argument, text] :
       {std::pair{"--help", "usage: demo-player"}, std::pair{"--version", "demo-player "}}) {
    // Without a display the player would fail to open its window.
    const ProcessResult result =
        RunProcess({"env", "-u", "DISPLAY", "SDL_VIDEODRIVER=x11", BuiltProgram("demo-player"),
                    "--fullscreen", argument});
    EXPECT_EQ(result.exitStatus, 0) << argument << result.errors;
    EXPECT_EQ(result.output.rfind(text, 0), 0u) << result.output;
    EXPECT_EQ(result.errors, "") << argument;
  }
}

}  // namespace
