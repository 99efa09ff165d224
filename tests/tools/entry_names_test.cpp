// Names as their owners wrote them, through list, list --json and extract -d: the format's
// Unicode names decoded, UTF-8 names shown as such in a UTF-8 locale, and never a control byte
// on a terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "archive/crc32.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "tools/common/file_io.h"

namespace fs = std::filesystem;

namespace {

// Runs the demotool program as a child process under a chosen locale and compares the entry names
// it gives with the bytes their owners wrote. Demotool starts the program, JsonNames reads names
// back from the JSON listing and NamesIn from the extracted files, so one constant can be checked
// on the terminal, in JSON and on disk. HasControlBytes covers the terminal side.
const std::string kRussian = "\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.txt";  // тест.txt
const std::string kCafe = "caf\xc3\xa9.txt";
const std::string kEscapes = "\x1b]0;owned\x07\x1b[2Jclear.txt";

// Goes through env because LC_ALL overrides the other locale variables, so the result does not
// depend on the locale the tests themselves run in.
ProcessResult Demotool(const std::string& locale, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"env", "LC_ALL=" + locale, BuiltProgram("demotool")});
  return RunProcess(arguments);
}

// Gives paths relative to the folder and leaves directories out. The set makes the comparison
// independent of the order in which the file system lists them; a missing folder throws.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), folder).string());
  }
  return names;
}

std::vector<std::string> JsonNames(const std::string& output) {
  std::vector<std::string> names;
  // Throws on anything but valid UTF-8.
  const nlohmann::json listing = nlohmann::json::parse(output);
  for (const auto& entry : listing.at("entries")) {
    names.push_back(entry.at("name").get<std::string>());
  }
  return names;
}

// Newlines pass because they end the listing's lines. The cast matters where char is signed: the
// byte 0xC3 would be -61, below 0x20, and UTF-8 text would count as control bytes.
bool HasControlBytes(const std::string& text) {
  return std::ranges::any_of(text, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\n') || byte == 0x7F;
  });
}

TEST(EntryNames, TheFormatsUnicodeNameAsUnarGivesIt) {
  SKIP_WITHOUT_FIXTURES();
  const std::string archive = FixturePath("Rar2.rar");
  const auto list = Demotool("C.UTF-8", {"list", archive});
  EXPECT_EQ(list.exitStatus, 0) << list.errors;
  // The newline in front means the name has to begin its line.
  EXPECT_NE(list.output.find("\n" + kRussian + "          57528"), std::string::npos)
      << list.output;
  const auto json = Demotool("C.UTF-8", {"list", "--json", archive});
  EXPECT_EQ(JsonNames(json.output)[0], kRussian);

  const TempDir folder;
  const auto extract = Demotool("C.UTF-8", {"extract", archive, "-d", folder.path() + "/ours"});
  EXPECT_EQ(extract.exitStatus, 0) << extract.errors;
  const auto bytes = ReadWholeFile(folder.path() + "/ours/" + kRussian);
  EXPECT_EQ(Crc32(bytes.data(), bytes.size()), 0x9bd160fau);
  // By the name list shows, too.
  const auto one = Demotool("C.UTF-8", {"extract", archive, kRussian});
  // Without -d or -o the entry goes to standard output. The checksum covers all of that stream, so
  // a message mixed into it would fail here.
  EXPECT_EQ(Crc32(reinterpret_cast<const std::uint8_t*>(one.output.data()), one.output.size()),
            0x9bd160fau);
  if (HaveProgram("unar")) {
    // With -D unar makes no folder of its own around the files, so both sets hold the name without
    // a prefix.
    RunProcess({"unar", "-q", "-o", folder.path() + "/unar", "-D", archive});
    EXPECT_EQ(NamesIn(folder.path() + "/ours").count(kRussian), 1u);
    EXPECT_EQ(NamesIn(folder.path() + "/unar").count(kRussian), 1u);
  }
}

TEST(EntryNames, Utf8AndEscapesThroughListJsonAndExtract) {
  const TempDir folder;
  ArchiveWriter writer(false);
  // The explicit std::string keeps the braced list to one type; a bare literal beside the
  // constants would not compile.
  for (const std::string& name : {kCafe, kEscapes, std::string("plain.txt")}) {
    writer.Add(StoredFile(name, "in " + name));
  }
  const std::string archive = folder.Write("names.dat", writer.Bytes());

  const auto utf8 = Demotool("C.UTF-8", {"list", archive});
  EXPECT_NE(utf8.output.find(kCafe), std::string::npos) << utf8.output;
  EXPECT_NE(utf8.output.find("\\x1b]0;owned\\x07\\x1b[2Jclear.txt"), std::string::npos);
  EXPECT_FALSE(HasControlBytes(utf8.output));
  // A locale without UTF-8 gets bytes, not characters its terminal would misread.
  const auto plain = Demotool("C", {"list", archive});
  EXPECT_NE(plain.output.find("caf\\xc3\\xa9.txt"), std::string::npos) << plain.output;
  EXPECT_FALSE(HasControlBytes(plain.output));

  const auto json = Demotool("C", {"list", "--json", archive});
  EXPECT_FALSE(HasControlBytes(json.output));
  // The expected order is by byte value, 0x1b before 'c' before 'p', not the order in which the
  // entries were added.
  EXPECT_EQ(JsonNames(json.output), (std::vector<std::string>{kEscapes, kCafe, "plain.txt"}));

  const auto extract = Demotool("C.UTF-8", {"extract", archive, "-d", folder.path() + "/out"});
  EXPECT_EQ(extract.exitStatus, 0) << extract.errors;
  EXPECT_EQ(NamesIn(folder.path() + "/out"), (std::set<std::string>{kCafe, kEscapes, "plain.txt"}));
}

// The lone byte 0xEF is not valid UTF-8, yet it is packed and counted like the accented name,
// while plain.txt is not: hence 2. Comparing the whole of standard error shows that the two names
// share one warning.
TEST(EntryNames, PackWarnsOnceOfNamesOtherReadersMayShowOtherwise) {
  const TempDir folder;
  folder.Write(kCafe, {'a'});
  folder.Write("na\xefve.txt", {'b'});
  folder.Write("plain.txt", {'c'});
  const auto run =
      Demotool("C.UTF-8", {"pack", "--root", folder.path(), "-o", folder.path() + "/out.dat",
                           folder.path() + "/" + kCafe, folder.path() + "/na\xefve.txt",
                           folder.path() + "/plain.txt"});
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(
      run.errors,
      "demotool pack: warning: 2 names hold bytes beyond printable ASCII (the first: " + kCafe +
          "); the player finds them byte for byte, but other readers of the archive may "
          "show them otherwise\n");
}

}  // namespace
