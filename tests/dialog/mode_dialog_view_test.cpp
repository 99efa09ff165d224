// The GTK dialog on a real display, answered with xdotool as a user would.
#include "platform/dialog/mode_dialog_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"

namespace {

// Waits for the dialog's window, gives it the focus and presses the keys, from another thread
// while the dialog runs.
std::thread PressWhenShown(std::vector<std::string> keys) {
  // The thread owns its copy of the keys, because the parameter is gone once this function
  // returns.
  return std::thread([keys = std::move(keys)] {
    // The --sync search blocks until a matching window is visible, so the thread can start before
    // Run shows the dialog.
    const auto found =
        RunProcess({"xdotool", "search", "--sync", "--onlyvisible", "--name", "Choose Mode"});
    // The search prints one window id per line and the first is used; without a newline, find
    // gives npos and substr keeps the whole output.
    const std::string window = found.output.substr(0, found.output.find('\n'));
    RunProcess({"xdotool", "windowfocus", "--sync", window});
    for (const auto& key : keys) RunProcess({"xdotool", "key", "--window", window, key});
  });
}

class ModeDialogOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    view = ModeDialogView::Create();
    ASSERT_TRUE(view);
    // These lambdas capture the fixture, not one view, so they also serve a view that a test
    // creates later.
    handlers.initDialog = [this] {
      view->AddAdapter("Display A");
      view->AddAdapter("Display B");
      view->SelectAdapter(1);
      view->AddMode("640x480 - 32bpp - 60Hz");
      view->AddMode("800x600 - 32bpp - 60Hz");
      view->SelectMode(1);
    };
    handlers.adapterChanged = [this] { ++adapterChanges; };
    handlers.ok = [this] {
      ++oks;
      // The first refusedOks presses are refused: with 1, the first press compares 1 > 1 and
      // fails, the second 2 > 1 and passes.
      return oks > refusedOks;
    };
  }

  std::unique_ptr<ModeDialogView> view;
  ModeDialogHandlers handlers;
  int adapterChanges = 0;
  int oks = 0;
  int refusedOks = 0;
};

TEST_F(ModeDialogOnScreen, ReturnChoosesOkWithTheSelection) {
  auto keys = PressWhenShown({"Return"});
  EXPECT_EQ(view->Run(handlers), ModeDialogView::kOk);
  keys.join();
  EXPECT_EQ(view->SelectedAdapter(), 1);
  EXPECT_EQ(view->SelectedMode(), 1);
  EXPECT_EQ(view->ModeLineAt(0), "640x480 - 32bpp - 60Hz");
  EXPECT_EQ(view->ModeCount(), 2);
  EXPECT_EQ(adapterChanges, 0);  // selecting from code notifies nobody
}

// Return is OK on every control, Cancel's included, as the default button of a dialog is.
TEST_F(ModeDialogOnScreen, ReturnChoosesOkWhereverTheFocusIs) {
  const std::vector<std::vector<std::string>> presses = {
      {"Tab", "Return"}, {"Tab", "Tab", "Return"}, {"Tab", "Tab", "Tab", "Return"}};
  for (const auto& press : presses) {
    // A failure reports the number of Tabs pressed before Return.
    SCOPED_TRACE(press.size() - 1);
    // Each pass runs a new view, which initDialog fills again.
    view = ModeDialogView::Create();
    ASSERT_TRUE(view);
    auto keys = PressWhenShown(press);
    EXPECT_EQ(view->Run(handlers), ModeDialogView::kOk);
    // Joined before the next pass, since destroying a joinable std::thread terminates the program.
    keys.join();
  }
}

TEST_F(ModeDialogOnScreen, EscapeCancels) {
  auto keys = PressWhenShown({"Escape"});
  EXPECT_EQ(view->Run(handlers), ModeDialogView::kCancel);
  keys.join();
  EXPECT_EQ(oks, 0);
}

TEST_F(ModeDialogOnScreen, RefusedOkKeepsTheDialogOpen) {
  // Return raises oks to 1 and is refused, so the dialog is still there for Escape to cancel.
  refusedOks = 1;
  auto keys = PressWhenShown({"Return", "Escape"});
  EXPECT_EQ(view->Run(handlers), ModeDialogView::kCancel);
  keys.join();
  EXPECT_EQ(oks, 1);
}

// Run is not called here, so initDialog adds nothing and the list holds just these two modes.
TEST_F(ModeDialogOnScreen, ControlsFromCode) {
  view->AddMode("a");
  view->AddMode("b");
  // Index 5 is past the two modes, which leaves nothing selected.
  view->SelectMode(5);
  EXPECT_EQ(view->SelectedMode(), -1);
  view->SelectMode(0);
  EXPECT_EQ(view->SelectedMode(), 0);
  view->ClearModes();
  EXPECT_EQ(view->ModeCount(), 0);
  EXPECT_EQ(view->SelectedMode(), -1);
  EXPECT_EQ(view->ModeLineAt(0), "");
}

}  // namespace
