/*
 * Tests the mode dialog's logic without a real screen, along with the text of the mode lines. One
 * fake stands in for Direct3D and lists fixed adapters and modes; the other stands in for the
 * dialog's controls and records what is added and selected. The fixture joins them to a settings
 * file in a temporary folder. Tests write that file, open the dialog, move selections and call its
 * handlers, then look at the controls, the choice and the file.
 */
#include "app/mode_dialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/temp_dir.h"

namespace {

// Adapters with modes of our choosing: a machine with two displays cannot be had in a test.
class FakeDirect3D : public IDirect3D8 {
 public:
  struct Adapter {
    std::string description;
    std::vector<D3DDISPLAYMODE> modes;
  };
  explicit FakeDirect3D(std::vector<Adapter> adapters) : adapters_(std::move(adapters)) {}
  ~FakeDirect3D() override = default;

  UINT GetAdapterCount() override { return static_cast<UINT>(adapters_.size()); }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* identifier) override {
    std::strncpy(identifier->Description, adapters_.at(adapter).description.c_str(),
                 sizeof identifier->Description - 1);
    return D3D_OK;
  }
  // The checked access makes a query for an adapter outside the list throw instead of reading
  // stray memory.
  UINT GetAdapterModeCount(UINT adapter) override {
    return static_cast<UINT>(adapters_.at(adapter).modes.size());
  }
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override {
    *displayMode = adapters_.at(adapter).modes.at(mode);
    return D3D_OK;
  }
  // Listing modes is all that these tests ask of Direct3D; the calls for capabilities and devices
  // simply fail.
  HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override { return E_FAIL; }
  HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override {
    return E_FAIL;
  }
  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                       IDirect3DDevice8**) override {
    return E_FAIL;
  }

 private:
  std::vector<Adapter> adapters_;
};

class FakeControls : public ModeDialogControls {
 public:
  void AddAdapter(const std::string& description) override { adapters.push_back(description); }
  void SelectAdapter(int index) override { adapter = index; }
  int SelectedAdapter() const override { return adapter; }
  // Emptying the list also drops the selection, so a line selected afterwards must come from the
  // dialog's own call.
  void ClearModes() override {
    modes.clear();
    mode = -1;
  }
  void AddMode(const std::string& line) override { modes.push_back(line); }
  // Only records the index. No handler runs by itself, so a test that changes the adapter must
  // call OnAdapterChanged too.
  void SelectMode(int index) override { mode = index; }
  int SelectedMode() const override { return mode; }
  std::string ModeLineAt(int index) const override {
    return modes.at(static_cast<std::size_t>(index));
  }
  int ModeCount() const override { return static_cast<int>(modes.size()); }

  std::vector<std::string> adapters, modes;
  int adapter = -1, mode = -1;
};

constexpr D3DDISPLAYMODE Mode(UINT w, UINT h, UINT hz, D3DFORMAT format) {
  return {w, h, hz, format};
}

// The two 800x600 modes of the first display differ only in alpha, so both read "800x600 - 32bpp -
// 85Hz". That checks whether a choice goes by text or by position. The other entries cover an
// unknown format, a second list in another order, and a display with no modes.
const std::vector<FakeDirect3D::Adapter> kAdapters = {
    {"Main display",
     {Mode(640, 480, 60, D3DFMT_X8R8G8B8), Mode(800, 600, 85, D3DFMT_X8R8G8B8),
      Mode(800, 600, 85, D3DFMT_A8R8G8B8), Mode(1024, 768, 0, D3DFMT_R5G6B5),
      Mode(1024, 768, 60, D3DFMT_UNKNOWN)}},
    {"Second display", {Mode(1024, 768, 60, D3DFMT_X1R5G5B5), Mode(800, 600, 85, D3DFMT_A8R8G8B8)}},
    {"Empty display", {}},
};

class ModeDialogTest : public ::testing::Test {
 protected:
  // Assigns fresh values to the same objects, since the dialog was constructed with them. The
  // settings file stays, so a second Open acts as the next run.
  void Open() {
    controls = FakeControls();
    choice = ModeChoice();
    dialog.OnInitDialog();
  }
  void Store(const std::string& text) { folder.Write("settings.ini", {text.begin(), text.end()}); }

  // Members are built in this order: the settings path needs the folder, and the dialog needs all
  // the others.
  TempDir folder;
  SettingsStore settings{folder.path() + "/settings.ini"};
  FakeDirect3D direct3d{kAdapters};
  FakeControls controls;
  ModeChoice choice;
  ModeDialog dialog{direct3d, settings, controls, choice};
};

TEST(ModeLine, FormatAndBitsPerPixel) {
  EXPECT_EQ(ModeLine({800, 600, 85, D3DFMT_X8R8G8B8}), "800x600 - 32bpp - 85Hz");
  EXPECT_EQ(ModeLine({640, 480, 0, D3DFMT_R8G8B8}), "640x480 - 24bpp - 0Hz");
  EXPECT_EQ(ModeLine({1, 2, 3, D3DFMT_R5G6B5}), "1x2 - 16bpp - 3Hz");
  EXPECT_EQ(ModeLine({1, 2, 3, D3DFMT_A1R5G5B5}), "1x2 - 15bpp - 3Hz");
  // A format outside the table still gives a line, with a depth of 0.
  EXPECT_EQ(ModeLine({1, 2, 3, D3DFMT_A4R4G4B4}), "1x2 - 0bpp - 3Hz");
}

// No settings file has been written yet, so nothing is there to preselect.
TEST_F(ModeDialogTest, FirstRunSelectsAdapterZeroAndTheFirstLine) {
  Open();
  EXPECT_EQ(controls.adapters,
            (std::vector<std::string>{"Main display", "Second display", "Empty display"}));
  EXPECT_EQ(controls.adapter, 0);
  EXPECT_EQ(controls.modes.size(), 5u);
  // The mode of unknown format is listed as well, not filtered out.
  EXPECT_EQ(controls.modes[4], "1024x768 - 0bpp - 60Hz");
  EXPECT_EQ(controls.mode, 0);
  EXPECT_EQ(choice.modes.size(), 5u);
}

TEST_F(ModeDialogTest, StoredChoicePreselectsTheFirstMatchingLine) {
  const std::pair<std::string, int> cases[] = {
      {"Last Adapter=0\nLast Mode=800x600 - 32bpp - 85Hz\n", 1},  // the first of two equal lines
      {"Last Mode=1024x768\n", 3},                                // edited by hand: a prefix
      {"Last Mode=1024X768 - 16BPP\n", 3},                        // letters without case
      {"Last Mode=2048x1536 - 32bpp - 60Hz\n", 0},                // no match
      {"Last Adapter=7\nLast Mode=800x600\n", 1},                 // adapter out of range: 0
      {"Last Mode=" + std::string(128, '8') + "\n", 0},           // too long to be used
  };
  // Each pass overwrites the file and reopens the dialog, so no case depends on the one before.
  for (const auto& [text, line] : cases) {
    Store(text);
    Open();
    EXPECT_EQ(controls.adapter, 0) << text;
    EXPECT_EQ(controls.mode, line) << text;
  }
  Store("Last Adapter=1\nLast Mode=800x600 - 32bpp - 85Hz\n");
  Open();
  EXPECT_EQ(controls.adapter, 1);
  EXPECT_EQ(controls.mode, 1);
}

TEST_F(ModeDialogTest, SelectedLineCarriesOverBetweenAdapters) {
  Open();
  controls.SelectMode(2);  // 800x600 - 32bpp - 85Hz
  controls.SelectAdapter(1);
  dialog.OnAdapterChanged();
  EXPECT_EQ(choice.adapter, 1u);
  EXPECT_EQ(controls.modes.size(), 2u);
  EXPECT_EQ(choice.modes.size(), 2u);
  // The line's text is looked up in the new list, where it stands at 1 instead of 2.
  EXPECT_EQ(controls.mode, 1);
  controls.SelectAdapter(0);
  dialog.OnAdapterChanged();
  EXPECT_EQ(controls.mode, 1);  // the first of the two equal lines
  EXPECT_EQ(choice.modes.size(), 5u);
}

TEST_F(ModeDialogTest, OkHandsOverTheModeAndStoresTheChoice) {
  Open();
  controls.SelectMode(2);
  ASSERT_TRUE(dialog.OnOk());
  EXPECT_EQ(choice.mode.format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(choice.mode.width, 800u);
  const auto stored = settings.Read();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->lastAdapter, 0u);
  EXPECT_EQ(stored->lastMode, "800x600 - 32bpp - 85Hz");

  // The next run preselects it; OK without a selection takes the first mode and keeps the text.
  Open();
  EXPECT_EQ(controls.mode, 1);
  controls.SelectMode(-1);
  ASSERT_TRUE(dialog.OnOk());
  EXPECT_EQ(choice.mode.width, 640u);
  EXPECT_EQ(settings.Read()->lastMode, "800x600 - 32bpp - 85Hz");
}

TEST_F(ModeDialogTest, OkWithoutModesStaysOpenAndStoresNothing) {
  Open();
  // The third display has no modes, so OK has nothing to hand over.
  controls.SelectAdapter(2);
  dialog.OnAdapterChanged();
  EXPECT_TRUE(controls.modes.empty());
  EXPECT_FALSE(dialog.OnOk());
  // Read gives nothing because no file was ever written.
  EXPECT_FALSE(settings.Read());
}

}  // namespace
