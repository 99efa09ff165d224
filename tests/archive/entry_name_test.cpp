// Entry names as their owners wrote them: the format's encoded Unicode form, decoded.
#include "archive/entry_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(EntryName, DecodesTheEncodedUnicodeForm) {
  const struct {
    const char* what;
    std::string key;
    bool flag;
    std::string name;
  } cases[] = {
      // Rar2.rar's: four characters under the high byte 0x04, then a run of four copied.
      {"under the high byte, then copied", "????.txt\0\x04UB5AB\xc0\x02"s, true,
       "\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.txt"},
      // Two-byte characters: a surrogate pair, U+1F600.
      {"a surrogate pair", "??\0\x00\xa0\x3d\xd8\x00\xde"s, true, "\xf0\x9f\x98\x80"},
      {"a lone surrogate", "?\0\x00\x80\x3d\xd8"s, true, "\xef\xbf\xbd"},
      // A copied run with a correction: 'a' + 0x10 under 0x04 is U+0471.
      {"a corrected run", "abc\0\x04\xc0\x81\x10"s, true, "\xd1\xb1\xd1\xb2\xd1\xb3"},
      {"one-byte characters", "ab\0\x00\x00\x61\x62"s, true, "ab"},
      {"cut inside a character", "ab\0\x00\x80\x61"s, true, "ab"},
      {"the flag without a zero byte: UTF-8", "caf\xc3\xa9.txt", true, "caf\xc3\xa9.txt"},
      {"a zero byte without the flag", "plain\0junk"s, false, "plain"},
      {"no flag", "caf\xc3\xa9.txt", false, "caf\xc3\xa9.txt"},
      {"the empty name", "", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EntryName(c.key, c.flag), c.name) << c.what;
  }
}

TEST(EntryName, CopiedRunsNeverOutgrowTheName) {
  // Runs of 129 characters, again and again: no more characters than the name has bytes.
  std::string key = "x"s + '\0' + '\0';
  for (int i = 0; i < 1000; ++i) key += "\xff\xff\xff";
  EXPECT_LE(EntryName(key, true).size(), 3 * key.size());
}

}  // namespace
