// demotool pack as a user meets it: names, order, header fields, reproducible dates, errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>

#include "archive/archive.h"
#include "archive/archive_format.h"
#include "archive/crc32.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "tools/common/archive_writer.h"
#include "tools/common/file_io.h"
#include "tools/packer/synthetic_data.h"

namespace fs = std::filesystem;
namespace af = archive_format;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Runs the built program in a process of its own, so a test sees just what a user would: exit
// status, output and error text.
ProcessResult Pack(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {BuiltProgram("demotool"), "pack"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProcess(command);
}

// A small tree: root/b, root/a/y, root/a/x, root/C, and a link from root/a/up back to root,
// which the walk must not follow round and round.
void WriteTree(const TempDir& dir) {
  // Creates root and root/a together; the link and the files below need both to exist. The link's
  // target .. is resolved from the folder holding the link, root/a, and so leads to root.
  fs::create_directories(dir.path() + "/root/a");
  fs::create_directory_symlink("..", dir.path() + "/root/a/up");
  dir.Write("root/b", Bytes("bee"));
  dir.Write("root/a/y", Bytes("why why why why why"));
  dir.Write("root/a/x", Bytes("ex"));
  dir.Write("root/C", Bytes("sea"));
}

// Entry names in the order their blocks lie in the archive.
std::vector<std::string> NamesInFileOrder(const Archive& archive) {
  // Offset comes first in the pair, so sorting puts the entries in the order they were written,
  // whatever order the directory map iterates in.
  std::vector<std::pair<std::uint32_t, std::string>> byOffset;
  for (const auto& [name, entry] : archive.directory()) byOffset.emplace_back(entry.offset, name);
  std::sort(byOffset.begin(), byOffset.end());
  std::vector<std::string> names;
  for (const auto& [offset, name] : byOffset) names.push_back(name);
  return names;
}

TEST(PackCommand, WalksDirectoriesInByteOrderAndNamesRelativeToTheRoot) {
  TempDir dir;
  WriteTree(dir);
  // Byte order puts C (0x43) before a (0x61) and b (0x62), unlike a sort that ignores case.
  // Sorting applies only inside a walked directory: in the third case the two named files keep the
  // order of the command line, root/b before root/a/x. In the last case b stays where it was first
  // named, and the walk then leaves it out.
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> names;
  } cases[] = {
      {{"--root", dir.path() + "/root", dir.path() + "/root"}, {"C", "a/x", "a/y", "b"}},
      {{"--root", dir.path() + "/root", "--name-sep", "\\", dir.path() + "/root/a"},
       {"a\\x", "a\\y"}},
      {{"--root", dir.path(), dir.path() + "/root/b", dir.path() + "/root/a/x"},
       {"root/b", "root/a/x"}},
      // A directory named with a trailing separator is walked as without it.
      {{"--root", dir.path() + "/root/", dir.path() + "/root/a/"}, {"a/x", "a/y"}},
      // The same file twice is packed once.
      {{"--root", dir.path() + "/root", dir.path() + "/root/b", dir.path() + "/root"},
       {"b", "C", "a/x", "a/y"}},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same archive. It lies beside root and not in it, so no walk can
    // pick up the output as an input.
    std::vector<std::string> arguments = {"-o", dir.path() + "/out.dat"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProcessResult result = Pack(arguments);
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(NamesInFileOrder(*Archive::Open(dir.path() + "/out.dat")), c.names);
  }
}

TEST(PackCommand, RootDefaultsToTheWorkingDirectory) {
  TempDir dir;
  WriteTree(dir);
  // The packer inherits this working directory, so both the relative argument a and the default
  // root are taken from it. The output path is absolute and is not affected.
  const WorkingDirectory inside(dir.path() + "/root");
  ASSERT_EQ(Pack({"-o", dir.path() + "/out.dat", "a"}).exitStatus, 0);
  EXPECT_EQ(NamesInFileOrder(*Archive::Open(dir.path() + "/out.dat")),
            (std::vector<std::string>{"a/x", "a/y"}));
  // Walking . must add nothing to the names: the entry is C, not ./C.
  ASSERT_EQ(Pack({"-o", dir.path() + "/out.dat", "."}).exitStatus, 0);
  EXPECT_EQ(NamesInFileOrder(*Archive::Open(dir.path() + "/out.dat")),
            (std::vector<std::string>{"C", "a/x", "a/y", "b"}));
}

// Names joined with / come from a Unix host with a regular file's type and 0755 for a file its
// owner may run (set-id and group bits do not count), names joined with \ from a Windows host with
// the DOS attribute of a file.
TEST(PackCommand, WritesVersion20EntriesOfTheSeparatorsHostWithTheirCrc) {
  TempDir dir;
  // The long run of one letter compresses well, so the cases without --store really get a
  // compressed entry and do not fall back to a stored one.
  const auto text = Bytes(std::string(5000, 'z') + "tail");
  dir.Write("file.txt", text);
  ::chmod((dir.path() + "/file.txt").c_str(), 04751);
  struct Case {
    bool store;
    const char* separator;
    std::uint8_t host;
    // In octal, 0100000 marks a regular file and 0755 is its permissions. The file on disk has
    // mode 04751, so copying its mode straight through would give 0104751 and fail.
    std::uint32_t attributes;
  } cases[] = {
      {false, "/", 3, 0100755},
      {true, "/", 3, 0100755},
      {false, "\\", 2, 0x20},
      {true, "\\", 2, 0x20},
  };
  for (const Case& c : cases) {
    // The level is given in the --store cases too, which shows that --store wins over it.
    std::vector<std::string> arguments = {
        "-o",        dir.path() + "/out.dat", "--level", "4", "--root", dir.path(), "--name-sep",
        c.separator, dir.path() + "/file.txt"};
    if (c.store) arguments.push_back("--store");
    ASSERT_EQ(Pack(arguments).exitStatus, 0);
    const auto bytes = ReadWholeFile(dir.path() + "/out.dat");
    // The first file block follows the marker and the main header directly; the field offsets
    // below count from its start.
    const std::uint8_t* block = bytes.data() + af::kMarkerSize + af::kMainHeaderSize;
    namespace f = af::field;
    EXPECT_EQ(block[f::kType], af::kFileBlockType);
    EXPECT_EQ(af::Read16(block + f::kFlags), 0x8080);  // data follows; 1 MiB window
    EXPECT_EQ(block[f::kHostSystem], c.host) << c.separator;
    EXPECT_EQ(block[f::kVersion], 20);
    // 0x30 means stored, and a compressed entry adds its level: 0x30 + 4 = 0x34.
    EXPECT_EQ(block[f::kMethod], c.store ? 0x30 : 0x34);
    EXPECT_EQ(af::Read32(block + f::kAttributes), c.attributes) << c.separator;
    EXPECT_EQ(af::Read32(block + f::kUnpackedSize), text.size());
    EXPECT_EQ(af::Read32(block + f::kFileCrc), Crc32(text.data(), text.size()));
    const std::uint16_t headerSize = af::Read16(block + f::kHeaderSize);
    // The header's checksum is the low 16 bits of a CRC-32 that starts after the checksum's own
    // two bytes and runs to the end of the header, name included.
    EXPECT_EQ(af::Read16(block + f::kCrc), Crc32(block + 2, headerSize - 2) & 0xFFFF);
  }
}

TEST(PackCommand, SourceDateEpochMakesTheSameInputsGiveTheSameBytes) {
  TempDir dir;
  WriteTree(dir);
  const std::string file = dir.path() + "/root/b";
  const std::vector<std::string> arguments = {"--root", dir.path() + "/root", dir.path() + "/root"};
  // Sets the modification time of root/b, packs the whole tree and returns the archive's bytes.
  // Between two calls only that time and the output name differ. The times used are years apart,
  // so the two-second steps of DOS time cannot make them look equal.
  auto packAt = [&](std::time_t modified, const std::string& out) {
    const utimbuf times{modified, modified};
    ::utime(file.c_str(), &times);
    std::vector<std::string> all = {"-o", dir.path() + "/" + out};
    all.insert(all.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(Pack(all).exitStatus, 0);
    return ReadWholeFile(dir.path() + "/" + out);
  };
  ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  const auto first = packAt(1000000000, "first.dat");
  const auto second = packAt(1200000000, "second.dat");
  ::unsetenv("SOURCE_DATE_EPOCH");
  // The packer inherits SOURCE_DATE_EPOCH from this process, and it must replace the file's own
  // time; otherwise the field for root/b would differ between the two archives.
  EXPECT_EQ(first, second);
  const auto archive = Archive::Open(dir.path() + "/first.dat");
  // An entry's offset points at its data, just past the header. That header is 32 bytes of fixed
  // fields plus one byte for the name, so going back 33 reaches the start of the block. A longer
  // name would need a larger step.
  const std::uint8_t* block = first.data() + archive->Find("C")->offset - 33;  // name "C"
  EXPECT_EQ(af::Read32(block + af::field::kDateTime), DosDateTime(1700000000));

  // Without it, each entry carries its file's own time.
  EXPECT_NE(packAt(1000000000, "third.dat"), packAt(1200000000, "fourth.dat"));
}

TEST(PackCommand, FailuresNameTheCulpritAndLeaveNoArchive) {
  TempDir dir;
  WriteTree(dir);
  const std::string out = dir.path() + "/out.dat";
  // This file lies beside root, so the cases that walk root do not trip over it; only the separate
  // check further down names it.
  dir.Write("unreadable", Bytes("secret"));
  ::chmod((dir.path() + "/unreadable").c_str(), 0);
  struct Case {
    std::vector<std::string> arguments;
    // A piece of text the error output must contain: the path or option at fault, or the reason.
    std::string message;
  } cases[] = {
      {{"-o", out, "--root", dir.path(), dir.path() + "/missing"}, "missing"},
      {{"-o", out, "--root", dir.path() + "/root/a", dir.path() + "/root/b"}, "not inside"},
      {{"-o", out, "--level", "6", dir.path() + "/root"}, "--level"},
      {{"-o", out, "--name-sep", ":", dir.path() + "/root"}, "--name-sep"},
      {{dir.path() + "/root"}, "-o"},
      {{"-o", out, "--bogus", dir.path() + "/root"}, "--bogus"},
      {{"-o", dir.path() + "/no/such/folder/out.dat", "--root", dir.path(), dir.path() + "/root"},
       "no/such/folder"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = Pack(c.arguments);
    EXPECT_EQ(result.exitStatus, 1) << c.message;
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
  }
  // Reading a file nobody may read fails unless this runs with every right.
  if (::access((dir.path() + "/unreadable").c_str(), R_OK) != 0) {
    // Kept out of the table because a process running as root can read the file whatever its mode,
    // and packing would then succeed.
    const ProcessResult result =
        Pack({"-o", out, "--root", dir.path(), dir.path() + "/unreadable"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.errors.find("unreadable"), std::string::npos) << result.errors;
  }
  // Runs after all the failures above. It searches for out.dat anywhere in a name, so a leftover
  // temporary file such as out.dat.tmp would be caught as well as the archive itself.
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find("out.dat"), std::string::npos);
  }
}

TEST(PackCommand, ShowsProgressOnATerminalOnly) {
  TempDir dir;
  dir.Write("big.bin", synthetic::Noise(5 << 20, 1));
  // One string, since both sh -c and script -c take the command as a single argument. The shell
  // splits it at spaces, so the paths in it must contain none.
  const std::string command = BuiltProgram("demotool") + " pack --level 1 -o " + dir.path() +
                              "/out.dat --root " + dir.path() + " " + dir.path() + "/big.bin";
  // Here the error stream is captured and is no terminal, so a successful run must leave it
  // completely empty.
  const ProcessResult piped = RunProcess({"sh", "-c", command});
  ASSERT_EQ(piped.exitStatus, 0) << piped.errors;
  EXPECT_EQ(piped.errors, "");
  // Skipping here gives up only the terminal half; the check on captured output has already run.
  if (!HaveProgram("script")) GTEST_SKIP() << "script is not installed: no terminal to test on";
  // script runs the command on a terminal of its own and passes on what it shows; its own record
  // of the session goes into the temporary folder.
  const ProcessResult shown = RunProcess({"script", "-qec", command, dir.path() + "/typescript"});
  // With -e, script exits with the status of the command it ran, so a failing pack shows up here.
  ASSERT_EQ(shown.exitStatus, 0) << shown.output;
  // On script's terminal the command's output and error streams are one, so the progress text
  // arrives in output and not in errors.
  EXPECT_NE(shown.output.find("100%"), std::string::npos) << shown.output;
}

// Help is a success: it exits with 0 and goes to the output stream, not to the error stream.
TEST(PackCommand, HelpDescribesTheOptions) {
  const ProcessResult result = Pack({"--help"});
  EXPECT_EQ(result.exitStatus, 0);
  for (const char* option :
       {"--store", "--level", "--scramble", "--root", "--name-sep", "SOURCE_DATE_EPOCH"}) {
    EXPECT_NE(result.output.find(option), std::string::npos) << option;
  }
}

}  // namespace
