// demotool script and textures as a show author runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"
#include "tools/common/archive_writer.h"
#include "tools/common/file_io.h"

namespace {

// Runs the built demotool and returns its exit status and both output streams. The arguments come
// by value because the program's path is inserted in front of them, so callers start with the
// subcommand, such as "script".
ProcessResult Demotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), BuiltProgram("demotool"));
  return RunProcess(arguments);
}

// The bytes of the text without a terminating null, so Text("x") is one byte long.
std::vector<std::uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// Writes an archive with a single block under the given name and returns what the tests pass on as
// its path. The file is named demo.dat whatever the block is called, so use one archive per
// folder.
std::string ArchiveOf(const TempDir& folder, const std::string& name,
                      const std::vector<std::uint8_t>& data) {
  FileBlock block;
  block.name = name;
  block.data = data;
  // The data goes in as it stands, so its unpacked size is its own length.
  block.unpackedSize = static_cast<std::uint32_t>(data.size());
  ArchiveWriter writer(true);
  writer.Add(block);
  return folder.Write("demo.dat", writer.Bytes());
}

TEST(DemotoolScript, CompileDumpDecompileCompileGivesTheSameBytes) {
  const TempDir folder;
  // The starts mix plain 0 with minutes, seconds and thousandths, and are not in time order:
  // 1:00.000 comes before later lines at 0.
  const std::string source = folder.Write("show.txt", Text(R"(0 music 0 "theme.ogg"
0:01.000 effect "Fade" 1000 3 0 0 1000 0xFF000000
1:00.000 show 3 0
0 autoclear 1 1
0 target-create 1 512 256
9:59.999 target-release 1
0 target-set 3 1
0 param 3 0 255
0 raw 02 fe0000
)"));
  const std::string script = folder.path() + "/demo.script";
  auto result = Demotool({"script", "compile", source, "-o", script});
  ASSERT_EQ(result.exitStatus, 0) << result.errors;

  const auto dumped = Demotool({"script", "dump", "--json", script});
  ASSERT_EQ(dumped.exitStatus, 0) << dumped.errors;
  EXPECT_TRUE(dumped.output.starts_with("{\"records\": [{\"offset\": 0, \"length\": 20, "))
      << dumped.output;
  // From 9:59.999: 9 × 60000 + 59999 = 599999 ms.
  EXPECT_NE(dumped.output.find("\"start\": 599999"), std::string::npos);
  // The archive's copy reads the same.
  const std::string archive = ArchiveOf(folder, "demo.script", ReadWholeFile(script));
  EXPECT_EQ(Demotool({"script", "dump", "--json", archive}).output, dumped.output);
  const auto table = Demotool({"script", "dump", archive});
  EXPECT_NE(table.output.find("offset 0, length 20: type 1 (music) at 0:00.000"), std::string::npos)
      << table.output;

  const std::string decompiled = folder.path() + "/back.txt";
  result = Demotool({"script", "decompile", archive, "-o", decompiled});
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  result = Demotool({"script", "compile", decompiled, "-o", folder.path() + "/again.script"});
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(ReadWholeFile(folder.path() + "/again.script"), ReadWholeFile(script));
}

TEST(DemotoolTextures, CompileAndDumpFromAnArchive) {
  const TempDir folder;
  // The index after the name is optional. The first line leaves it out and is dumped with index
  // -1; the second gives 4. Blend mode, colour key and alpha reference follow.
  const std::string source = folder.Write("textures.txt", Text("flare.bmp 1 0 200\n"
                                                               "\"wood.jpg\" 4 0 0xFFFF00FF 0\n"));
  const std::string list = folder.path() + "/textures.script";
  auto result = Demotool({"textures", "compile", source, "-o", list});
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  const std::string archive = ArchiveOf(folder, "textures.script", ReadWholeFile(list));
  result = Demotool({"textures", "dump", "--json", archive});
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  // The colour key is printed as an unsigned decimal: 0xFFFF00FF is 4294902015.
  EXPECT_EQ(result.output,
            "{\"records\": [{\"offset\": 0, \"index\": -1, \"name\": \"flare.bmp\", "
            "\"blendMode\": 1, \"colorKey\": 0, \"alphaRef\": 200}, "
            "{\"offset\": 30, \"index\": 4, \"name\": \"wood.jpg\", \"blendMode\": 0, "
            "\"colorKey\": 4294902015, \"alphaRef\": 0}]}\n");
  result = Demotool({"textures", "dump", list});
  EXPECT_NE(result.output.find("2 images"), std::string::npos) << result.output;
}

TEST(DemotoolScript, FailuresSayWhatAndExitOne) {
  const TempDir folder;
  const std::string bad = folder.Write("bad.txt", Text("0 music\n0 blink 1\n"));
  const std::string archive = ArchiveOf(folder, "other.txt", Text("x"));
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"script", "compile", bad, "-o", folder.path() + "/out"},
       bad + ":2: unknown command 'blink'"},
      {{"script", "compile", bad}, "compile needs -o FILE"},
      {{"script", "dump", archive}, "no demo.script in the archive " + archive},
      {{"textures", "dump", archive}, "no textures.script in the archive " + archive},
      {{"script", "dump", folder.path() + "/absent"},
       folder.path() + "/absent: no such file or directory"},
      {{"script", "run", bad}, "unknown action 'run'"},
      {{"script", "decompile", "--json", bad}, "--json belongs to dump"},
      {{"textures", "compile", bad, "-o", folder.path() + "/out"}, bad + ":1: an image line is"},
  };
  for (const auto& c : cases) {
    const auto result = Demotool(c.arguments);
    EXPECT_EQ(result.exitStatus, 1) << c.message;
    // The message is only a part of the error text, so the tool may print more around it.
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
  }
  // Both failing compiles that name an output use this path, so one check after the loop covers
  // them.
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/out"));
  EXPECT_EQ(Demotool({"script", "--help"}).exitStatus, 0);
}

}  // namespace
