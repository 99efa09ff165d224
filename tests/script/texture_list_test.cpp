// The texture list tool: its text format and the walk over "textures.script".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/script_text/script_writer.h"
#include "tools/script_text/texture_list_text.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One record with an explicit length field, the name and fields as the library reads them.
Bytes Record(std::uint32_t length, std::int32_t index, const std::string& name,
             std::uint32_t blendMode = 0, std::uint32_t colorKey = 0, std::uint32_t alphaRef = 0) {
  // A record takes 21 + N bytes for a name of N bytes, and a matching length field is 17 + N, as
  // it does not count itself. The length is taken from the caller unchecked, so that tests can
  // pass one that does not match. The name's size must fit one byte.
  Bytes bytes;
  Append32(bytes, length);
  Append32(bytes, static_cast<std::uint32_t>(index));
  bytes.push_back(static_cast<std::uint8_t>(name.size()));
  bytes.insert(bytes.end(), name.begin(), name.end());
  Append32(bytes, blendMode);
  Append32(bytes, colorKey);
  Append32(bytes, alphaRef);
  return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Shows which records the walk reached, and in what order.
std::vector<std::string> Names(const Bytes& list) {
  std::vector<std::string> names;
  for (const auto& record : ReadTextureList(list).records) names.push_back(record.name);
  return names;
}

TEST(TextureList, CompiledLinesReadBackFieldForField) {
  // With three numbers the index is left out and reads back as -1; with four the first one is the
  // index. In quotes a backslash is escaped.
  const Bytes list = CompileTextureList(
      "# images\n"
      "flare.bmp 1 0xFF000000 128\n"
      "\"tex\\\\wood floor.jpg\" 5 2 0x00FF00FF 0\n"
      "jpg\\test.jpg -1 0 0 0   # a bare name keeps its backslash\n",
      "textures.txt");
  const TextureList read = ReadTextureList(list);
  ASSERT_EQ(read.records.size(), 3u);
  EXPECT_EQ(read.end, list.size());
  const TextureRecord& flare = read.records[0];
  EXPECT_EQ(flare.name, "flare.bmp");
  EXPECT_EQ(flare.index, -1);
  EXPECT_EQ(flare.blendMode, 1u);
  EXPECT_EQ(flare.colorKey, 0xFF000000u);
  EXPECT_EQ(flare.alphaRef, 128u);
  EXPECT_EQ(flare.length, 17u + 9u);
  EXPECT_EQ(read.records[1].name, "tex\\wood floor.jpg");
  EXPECT_EQ(read.records[1].index, 5);
  // The second record starts behind the first one's length field and the 17 + 9 bytes it counts,
  // at 30.
  EXPECT_EQ(read.records[1].offset, 4u + 17u + 9u);
  EXPECT_EQ(read.records[1].colorKey, 0x00FF00FFu);
  EXPECT_EQ(read.records[2].name, "jpg\\test.jpg");
  // Length 17 is two short for this name, yet all fields are read. The next record would start at
  // 21, where only 2 bytes are left.
  EXPECT_EQ(TextureListJson(ReadTextureList(Record(17, 2, "a\xff", 1, 2, 3))),
            "{\"records\": [{\"offset\": 0, \"index\": 2, \"name\": \"a\xef\xbf\xbd\", "
            "\"blendMode\": 1, \"colorKey\": 2, \"alphaRef\": 3}]}\n");
}

TEST(TextureList, MistakesNameTheFileAndLine) {
  // Three numbers mean no index, so the -1 here is taken as the blend mode and refused. The name's
  // size is stored in one byte, hence the limit of 255.
  const std::pair<std::string, std::string> cases[] = {
      {"a.bmp 0 0", "t.txt:1: an image line is NAME [INDEX] BLEND COLORKEY ALPHAREF"},
      {"ok.bmp 0 0 0\nb.bmp x 0 0", "t.txt:2: 'x' is not an unsigned 32-bit integer"},
      {"b.bmp -1 0 0", "'-1' is not an unsigned"},
      {"\"" + std::string(256, 'n') + "\" 0 0 0", "at most 255 bytes, this one has 256"},
  };
  for (const auto& [source, message] : cases) {
    try {
      CompileTextureList(source, "t.txt");
      ADD_FAILURE() << source;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  }
}

TEST(TextureList, TheWalkFollowsTheLibrarysLimits) {
  // The second length is one short of 17 + 2, but the 23 bytes are all there, and that is what
  // decides whether the record is read.
  const Bytes a = Record(17 + 1, 0, "a");
  const Bytes whole = Record(18, 0, "ab");
  struct Case {
    const char* what;
    Bytes list;
    std::vector<std::string> names;
  };
  // The walk goes on only while more than 21 bytes are left, so an empty name, which needs exactly
  // 21, is not read at the very end. In the case of the shorter length the next record starts at
  // 21, on the last two zero bytes of the first. With 24 bytes left it reads as an empty name of
  // length 0, and the walk then stops at 25 with 20 left.
  const Case cases[] = {
      {"21 + N bytes exactly", whole, {"ab"}},
      {"one byte fewer", Bytes(whole.begin(), whole.end() - 1), {}},
      {"an empty name in the last 21 bytes", Join({a, Record(17, 0, "")}), {"a"}},
      {"a longer length skips the extra bytes",
       Join({Record(17 + 1 + 3, 0, "a"), Bytes{9, 9, 9}, Record(17 + 1, 0, "b")}),
       {"a", "b"}},
      {"a shorter length starts the next record inside this one",
       Join({Record(17, 0, "ab"), Bytes(22, 0)}),
       {"ab", ""}},
      {"a length past the end ends the list", Join({Record(0xFFFFFFFF, 0, "a"), a}), {"a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(c.list), c.names) << c.what;
}

}  // namespace
