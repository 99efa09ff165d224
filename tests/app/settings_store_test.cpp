/*
 * Tests the store that keeps the last adapter and mode in an ini file: where the file lies, what
 * comes back after writing, and how bad values and unwritable places are handled. The tests that
 * touch the disk each use a temporary folder of their own.
 */
#include "app/settings_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace {

// XDG_CONFIG_HOME wins while it is set; without it the path falls back to .config under HOME. Both
// changes apply to the whole test process.
TEST(SettingsStore, PathFollowsXdgConfigHome) {
  ::setenv("XDG_CONFIG_HOME", "/tmp/config-here", 1);
  EXPECT_EQ(SettingsStore::DefaultPath(), "/tmp/config-here/Vellmark/Demo Engine/settings.ini");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(SettingsStore::DefaultPath(),
            "/home/someone/.config/Vellmark/Demo Engine/settings.ini");
}

TEST(SettingsStore, WritesAndReadsBothValues) {
  const TempDir folder;
  const SettingsStore store(folder.path() + "/Vellmark/Demo Engine/settings.ini");
  EXPECT_FALSE(store.Read());  // never written: no settings at all
  // The folders in the path do not exist yet, so Write has to create them.
  ASSERT_TRUE(store.Write(1, "800x600 - 32bpp - 85Hz"));
  auto read = store.Read();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->lastAdapter, 1u);
  EXPECT_EQ(read->lastMode, "800x600 - 32bpp - 85Hz");

  // Writing the adapter alone keeps the mode stored before.
  ASSERT_TRUE(store.Write(4294967295u, std::nullopt));
  read = store.Read();
  // The largest 32-bit unsigned value survives the round trip.
  EXPECT_EQ(read->lastAdapter, 4294967295u);
  EXPECT_EQ(read->lastMode, "800x600 - 32bpp - 85Hz");
}

TEST(SettingsStore, ValuesNotOfTheirTypeReadAsAbsent) {
  const TempDir folder;
  const std::string text = "Last Adapter=-1\nLast Mode=1024x768\nOther=3\n";
  const SettingsStore store(folder.Write("settings.ini", {text.begin(), text.end()}));
  const auto read = store.Read();
  ASSERT_TRUE(read);
  // One bad value does not spoil the rest: the mode on the next line is still read.
  EXPECT_FALSE(read->lastAdapter);
  EXPECT_EQ(read->lastMode, "1024x768");
  // One past the 32-bit range, no digits at all, and digits followed by a letter.
  for (const std::string bad :
       {"Last Adapter=4294967296\n", "Last Adapter=\n", "Last Adapter=7x\n"}) {
    const SettingsStore other(folder.Write("other.ini", {bad.begin(), bad.end()}));
    EXPECT_FALSE(other.Read()->lastAdapter) << bad;
  }
}

TEST(SettingsStore, UnwritableFolderFailsQuietly) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const TempDir folder;
  ::chmod(folder.path().c_str(), 0500);
  const SettingsStore store(folder.path() + "/sub/settings.ini");
  // The folder lost its write permission above, so "sub" cannot be made; Write reports that by its
  // result.
  EXPECT_FALSE(store.Write(0, "640x480 - 32bpp - 60Hz"));
  ::chmod(folder.path().c_str(), 0700);
}

TEST(SettingsStore, UnwritablePathFailsQuietly) {
  const TempDir folder;
  // A file where the folder should be cannot be replaced by one, not even by root.
  folder.Write("Vellmark", {});
  const SettingsStore store(folder.path() + "/Vellmark/Demo Engine/settings.ini");
  EXPECT_FALSE(store.Write(0, "640x480 - 32bpp - 60Hz"));
  EXPECT_FALSE(store.Read());
}

}  // namespace
