// What demotool does to the paths it writes and reads: every kind of output is written the way
// a user of such a tool expects, and nothing it does not own is replaced or left half-written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "tools/common/archive_writer.h"
#include "tools/common/file_io.h"

namespace {

namespace fs = std::filesystem;

// Runs demotool on output and input paths of many kinds, then looks at what the file system holds:
// file types, permissions, contents and the names left in the folder. Each test has its own
// temporary folder, so a leftover temporary file shows up as an extra name. This one-line timeline
// is the small valid source that the script tests compile; the tests of size limits and signals
// pack generated noise instead, because they need a large output. Where a redirection, a limit or
// a signal is needed, sh is put in front of the program.
constexpr std::string_view kTimeline = "0 effect \"Fade\" 0 0 0 0xFF0000 1 1000\n";

ProcessResult Demotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), BuiltProgram("demotool"));
  return RunProcess(arguments);
}

// Runs demotool through the shell, which sends its standard output where redirect says.
ProcessResult DemotoolRedirected(const std::string& redirect, std::vector<std::string> arguments) {
  // After the -c text, sh takes the next word as $0 and the rest as $@, so the program and its
  // arguments arrive unsplit even with spaces in them. Only redirect is parsed as shell text. With
  // exec the shell becomes demotool, so the status returned is demotool's own.
  arguments.insert(arguments.begin(),
                   {"sh", "-c", "exec \"$0\" \"$@\" " + redirect, BuiltProgram("demotool")});
  return RunProcess(arguments);
}

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Uses lstat so that a link is reported as a link and not as its target, which the link cases
// depend on. If the call fails, the check is recorded and a zeroed status is returned.
struct stat Status(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

// A device node of the memory devices (1, minor) in the folder; empty when the process may not
// make one or the folder's file system does not open devices.
std::optional<std::string> MakeDevice(const TempDir& folder, const std::string& name,
                                      unsigned minor) {
  const std::string path = folder.path() + "/" + name;
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) return std::nullopt;
  // Making the node is not proof enough: on a file system mounted nodev it can be created and
  // still not be opened.
  const int descriptor = ::open(path.c_str(), O_RDWR);
  if (descriptor < 0) return std::nullopt;
  ::close(descriptor);
  return path;
}

// The names left in a folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  // A directory is read in no particular order, so sorting is what allows comparison with a
  // written-out list, which has to be in byte order as well.
  std::sort(names.begin(), names.end());
  return names;
}

// Each case puts something at the output path, compiles the same source onto it, then checks two
// things separately: what the output path is now, and the permissions and contents of whatever
// holds the bytes. For a link these are two different files.
TEST(DemotoolOutputs, EveryKindOfPathIsWrittenAndKept) {
  const TempDir folder;
  const std::string source = folder.Write("tl.txt", Bytes(kTimeline));
  // What the compiled script is, from a new file.
  ASSERT_EQ(Demotool({"script", "compile", source, "-o", folder.path() + "/expected"}).exitStatus,
            0);
  const std::vector<std::uint8_t> expected = ReadWholeFile(folder.path() + "/expected");
  // An empty reference would let an empty output pass in the cases below.
  ASSERT_FALSE(expected.empty());
  // Giving a file to another owner takes root, so ownership is set and checked only then.
  const bool root = ::geteuid() == 0;

  struct Case {
    const char* name;
    // Makes what is at the output path; returns where the bytes are to be found afterwards
    // (empty when they cannot be read back).
    std::function<std::string(const std::string& output)> make;
    mode_t type;         // of the output path afterwards
    mode_t permissions;  // of what holds the bytes, or of the output path
  };
  // The mask can be read only by setting it, so it is set to 0 and put back at once. New files are
  // expected with 0666 less the mask: 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // Filled by the named pipe case and emptied by the loop after reading. It has to be declared
  // before the table, whose functions capture it by reference.
  std::optional<int> pipeReader;
  const Case cases[] = {
      {"a new file", [](const std::string& out) { return out; }, S_IFREG, 0666 & ~mask},
      {"a private file keeps its permissions and owner",
       [&](const std::string& out) {
         folder.Write("out", {1, 2, 3});
         ::chmod(out.c_str(), 0600);
         if (root) {
           EXPECT_EQ(::chown(out.c_str(), 1234, 1235), 0);
         }
         return out;
       },
       S_IFREG, 0600},
      {"a link: its target is replaced and the link stays",
       [&](const std::string& out) {
         const std::string target = folder.Write("target", {1, 2, 3});
         ::chmod(target.c_str(), 0640);
         // A relative target is resolved from the link's folder, not from the working directory,
         // so this points at the file just written.
         fs::create_symlink("target", out);
         return target;
       },
       S_IFLNK, 0640},
      {"a dangling link: its target is made",
       [&](const std::string& out) {
         // The folder exists but the file does not, so writing through the link must create it
         // there with the permissions of a new file.
         fs::create_directory(folder.path() + "/sub");
         fs::create_symlink("sub/made", out);
         return folder.path() + "/sub/made";
       },
       S_IFLNK, 0666 & ~mask},
      {"a named pipe: its reader gets the bytes",
       [&](const std::string& out) {
         EXPECT_EQ(::mkfifo(out.c_str(), 0644), 0);
         // The read end is opened before demotool runs, because opening a pipe for writing waits
         // until there is a reader. O_NONBLOCK keeps this open from waiting for a writer in turn.
         // The bytes then stay in the pipe until the loop reads them.
         pipeReader = ::open(out.c_str(), O_RDONLY | O_NONBLOCK);
         return std::string();
       },
       S_IFIFO, 0644},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string out = folder.path() + "/out";
    // Removes a link itself and not its target, so the file "target" survives its case and appears
    // in the final list of names. Nothing being there, as in the first round, is no error.
    fs::remove(out);
    const std::string holder = test.make(out);
    const ProcessResult run = Demotool({"script", "compile", source, "-o", out});
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(Status(out).st_mode & S_IFMT, test.type);
    // With no holder, as for the pipe, the permissions are those of the output path itself.
    const struct stat held = Status(holder.empty() ? out : holder);
    EXPECT_EQ(held.st_mode & 07777, test.permissions);
    // Only the private file was given another owner, and 0600 marks that case.
    if (root && test.permissions == 0600) {
      EXPECT_EQ(held.st_uid, 1234u);
      EXPECT_EQ(held.st_gid, 1235u);
    }
    if (!holder.empty()) {
      EXPECT_EQ(ReadWholeFile(holder), expected);
    }
    if (pipeReader) {
      // One byte more than expected, so that surplus output makes the count returned by read too
      // large instead of going unnoticed.
      std::vector<std::uint8_t> got(expected.size() + 1);
      EXPECT_EQ(::read(*pipeReader, got.data(), got.size()), ssize_t(expected.size()));
      got.resize(expected.size());
      EXPECT_EQ(got, expected);
      ::close(*pipeReader);
      pipeReader.reset();
    }
  }
  // Nothing else is left beside them.
  EXPECT_EQ(Names(folder.path()),
            (std::vector<std::string>{"expected", "out", "sub", "target", "tl.txt"}));
}

TEST(DemotoolOutputs, ADeviceNodeStaysANode) {
  const TempDir folder;
  const auto device = MakeDevice(folder, "null", 3);
  if (!device) GTEST_SKIP() << "no device node can be made here (not root, or nodev)";
  const std::string source = folder.Write("tl.txt", Bytes(kTimeline));
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"script", "compile", source, "-o", *device},
           {"script", "decompile", folder.path() + "/tl.script", "-o", *device},
       }) {
    if (arguments[1] == "decompile") {
      ASSERT_EQ(
          Demotool({"script", "compile", source, "-o", folder.path() + "/tl.script"}).exitStatus,
          0);
    }
    const ProcessResult run = Demotool(arguments);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    // Both checks are needed: the first fails if a regular file took the node's place, the second
    // if it became another device.
    const struct stat after = Status(*device);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, makedev(1, 3));
  }
}

TEST(DemotoolOutputs, StandardOutputAndTheArchiveSummary) {
  const TempDir folder;
  const std::string input = folder.Write("a.txt", Bytes("hello"));
  // With --root set to the folder, the entry is named a.txt, the name extract asks for below.
  const ProcessResult packed =
      Demotool({"pack", "--store", "-o", "-", "--root", folder.path(), input});
  ASSERT_EQ(packed.exitStatus, 0) << packed.errors;
  // The archive alone goes to standard output; its summary goes to standard error.
  EXPECT_EQ(packed.output.rfind("Rar!", 0), 0u);
  EXPECT_NE(packed.errors.find("1 entry, 5 bytes in"), std::string::npos) << packed.errors;
  // The captured output is written back as an archive and read again, so a summary line mixed into
  // it would be part of the file extracted from.
  const std::string archive = folder.Write("a.dat", Bytes(packed.output));
  const ProcessResult extracted = Demotool({"extract", archive, "a.txt", "-o", "-"});
  EXPECT_EQ(extracted.output, "hello");
}

TEST(DemotoolOutputs, AnOutputThatIsAnInputIsRefused) {
  const TempDir folder;
  const std::string source = folder.Write("tl.txt", Bytes(kTimeline));
  ASSERT_EQ(Demotool({"script", "compile", source, "-o", folder.path() + "/tl.script"}).exitStatus,
            0);
  ArchiveWriter writer(false);
  writer.Add(StoredFile("a.txt", "entry"));
  const std::string archive = folder.Write("ex.dat", writer.Bytes());
  // Together with the hard link and the src/../ spelling, this gives one file several names.
  // Comparing paths as text would miss them; the refusal has to rest on which file it is.
  fs::create_symlink("tl.txt", folder.path() + "/link");
  fs::create_hard_link(source, folder.path() + "/hard");
  fs::create_directory(folder.path() + "/src");
  folder.Write("src/same.txt", Bytes("same"));
  const std::string p = folder.path() + "/";

  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string redirect;  // of standard output, through the shell
    std::string input;     // the file that must be left as it was
  };
  // In "pack of its folder" the output is not named as an input at all: it is found inside the
  // folder src that is being packed.
  const Case cases[] = {
      {"script compile", {"script", "compile", source, "-o", source}, "", "tl.txt"},
      {"through a link", {"script", "compile", source, "-o", p + "link"}, "", "tl.txt"},
      {"through a hard link", {"script", "compile", source, "-o", p + "hard"}, "", "tl.txt"},
      {"spelt otherwise", {"script", "compile", source, "-o", p + "src/../tl.txt"}, "", "tl.txt"},
      {"script decompile",
       {"script", "decompile", p + "tl.script", "-o", p + "tl.script"},
       "",
       "tl.script"},
      {"extract", {"extract", archive, "a.txt", "-o", archive}, "", "ex.dat"},
      {"pack",
       {"pack", "-o", p + "src/same.txt", "--root", p, p + "src/same.txt"},
       "",
       "src/same.txt"},
      {"pack of its folder",
       {"pack", "-o", p + "src/same.txt", "--root", p, p + "src"},
       "",
       "src/same.txt"},
      {"standard output appended to it",
       {"script", "decompile", p + "tl.script"},
       ">> " + p + "tl.script",
       "tl.script"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Taken anew for each case, before the run, so that the refusal is shown to change neither the
    // input's bytes nor the names in the folder.
    const std::vector<std::uint8_t> before = ReadWholeFile(p + test.input);
    const auto names = Names(folder.path());
    // The redirected case appends, because with a plain > the shell would empty the input before
    // demotool started.
    const ProcessResult run = test.redirect.empty()
                                  ? Demotool(test.arguments)
                                  : DemotoolRedirected(test.redirect, test.arguments);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errors.find("it is one of the inputs"), std::string::npos) << run.errors;
    EXPECT_EQ(ReadWholeFile(p + test.input), before);
    EXPECT_EQ(Names(folder.path()), names);
  }
}

TEST(DemotoolOutputs, AFileSizeLimitLeavesNoPartialFile) {
  const TempDir folder;
  // Past a limit of 100 blocks of 512 bytes even when stored.
  std::vector<std::uint8_t> noise(256 << 10);
  // A fixed start makes the noise the same on every run. The 32-bit state wraps around and its top
  // byte is used: the first state is 1664525 + 1013904223 = 1015568748, whose top byte is 60.
  std::uint32_t state = 1;
  for (auto& byte : noise)
    byte = static_cast<std::uint8_t>((state = state * 1664525 + 1013904223) >> 24);
  const std::string input = folder.Write("noise.bin", noise);
  const std::string keep = folder.Write("keep.dat", {1, 2, 3});
  // An existing file must keep its three bytes and a new one must not appear, so the folder holds
  // the same two names after either run.
  for (const std::string& output : {keep, folder.path() + "/new.dat"}) {
    SCOPED_TRACE(output);
    // The input has 256 << 10 = 262144 bytes and the limit is 100 * 512 = 51200. The limit is set
    // inside sh, so it binds demotool but not the test. Passing it raises SIGXFSZ, which ends a
    // process by default, so status 1 with a message means that the signal did not end demotool.
    const ProcessResult run =
        RunProcess({"sh", "-c", "ulimit -f 100 && exec \"$0\" \"$@\"", BuiltProgram("demotool"),
                    "pack", "--store", "-o", output, "--root", folder.path(), input});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errors.find("demotool pack: " + output + ": cannot write: file too large"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"keep.dat", "noise.bin"}));
    EXPECT_EQ(ReadWholeFile(keep), (std::vector<std::uint8_t>{1, 2, 3}));
  }
}

// A signal that ends demotool while it packs removes the temporary file it was writing.
TEST(DemotoolOutputs, ASignalLeavesNoPartialFile) {
  const TempDir folder;
  std::vector<std::uint8_t> noise(8 << 20);
  std::uint32_t state = 1;
  for (auto& byte : noise) {
    byte = static_cast<std::uint8_t>((state = state * 1664525 + 1013904223) >> 24);
  }
  const std::string input = folder.Write("noise.bin", noise);
  const std::string output = folder.path() + "/out.dat";
  // The shell signals demotool as soon as its temporary file is there, well before the packing
  // of 8 MB at the highest level is done. A shell's background job ignores
  // interrupts unless it is told otherwise.
  const std::string script =
      "env --default-signal=INT \"$0\" \"$@\" & pid=$!\n"
      "while set -- " +
      output +
      ".partial-*; [ ! -e \"$1\" ]; do sleep 0.01; done\n"
      "kill -$SIGNAL $pid; wait $pid\n";
  // The name reaches the script as the variable SIGNAL, which its kill line reads.
  for (const char* signal : {"INT", "TERM", "HUP"}) {
    SCOPED_TRACE(signal);
    fs::remove(output);
    // While no temporary file matches, the shell leaves the pattern itself in $1; no such file
    // exists, so the loop sleeps and tries again. Because env replaces itself with demotool, $! is
    // demotool's own process and the signal goes straight to it.
    const ProcessResult run = RunProcess({"env", std::string("SIGNAL=") + signal, "sh", "-c",
                                          script, BuiltProgram("demotool"), "pack", "--level", "5",
                                          "-o", output, "--root", folder.path(), input});
    // The script ends with wait, which gives 128 plus the signal's number: 130 for INT, 143 for
    // TERM, 129 for HUP. Had the packing finished first, the status would be 0 and this would
    // fail.
    EXPECT_GT(run.exitStatus, 128) << run.errors;
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"noise.bin"});
  }
}

TEST(DemotoolOutputs, WriteErrorsOnStandardOutputAreFailures) {
  const TempDir folder;
  const std::string source = folder.Write("tl.txt", Bytes(kTimeline));
  // Everything the commands read is made first, with its status checked, so that writing is the
  // one thing left to fail below.
  const std::string script = folder.path() + "/demo.script";
  ASSERT_EQ(Demotool({"script", "compile", source, "-o", script}).exitStatus, 0);
  const std::string textures = folder.path() + "/textures.script";
  ASSERT_EQ(Demotool({"textures", "compile", folder.Write("t.txt", Bytes("a.bmp 0 0 0\n")), "-o",
                      textures})
                .exitStatus,
            0);
  // The script is also stored in an archive, since one of the dump cases reads it from there.
  ArchiveWriter writer(false);
  writer.Add(StoredFile("demo.script", ReadWholeFile(script)));
  const std::string archive = folder.Write("demo.dat", writer.Bytes());

  const std::vector<std::vector<std::string>> cases = {
      {"list", archive},
      {"list", "--json", archive},
      {"extract", archive, "demo.script"},
      {"script", "dump", script},
      {"script", "dump", "--json", archive},
      {"script", "decompile", script},
      {"textures", "dump", textures},
      {"pack", "-o", "-", "--root", folder.path(), source},
      {"--help"},
      {"list", "--help"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.front() + " " + arguments.back());
    // Every write to /dev/full fails for lack of space. Short output can sit in a buffer until it
    // is flushed, so a command has to check the flush as well as the writes before it reports
    // success.
    const ProcessResult run = DemotoolRedirected("> /dev/full", arguments);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errors.find("write error: no space left on device"), std::string::npos)
        << run.errors;
  }
}

TEST(DemotoolInputs, OnlyRegularFilesAreRead) {
  const TempDir folder;
  const std::string p = folder.path() + "/";
  fs::create_directory(p + "dir");
  // Nothing writes to this pipe, so a command that simply opened it for reading would wait
  // forever. The refusal has to come from the file's type.
  ASSERT_EQ(::mkfifo((p + "fifo").c_str(), 0644), 0);
  const auto zero = MakeDevice(folder, "zero", 5);
  // The description names the pipe as plain "fifo", while the message expected below has its full
  // path: names in a description are resolved from the description's own folder. The message also
  // says which field named it, objects[0].mesh.obj.
  const std::string description = folder.Write(
      "scene.json", Bytes(R"({"objects": [{"type": "mesh", "mesh": {"obj": "fifo"}}]})"));
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  std::vector<Case> cases = {
      {{"list", p + "dir"}, p + "dir: is a folder"},
      {{"list", p + "fifo"}, p + "fifo: is a named pipe, not a file"},
      {{"extract", p + "dir", "a.txt"}, p + "dir: is a folder"},
      {{"script", "compile", p + "dir", "-o", p + "out"}, p + "dir: is a folder"},
      {{"script", "dump", p + "fifo"}, p + "fifo: is a named pipe, not a file"},
      {{"textures", "compile", p + "fifo", "-o", p + "out"},
       p + "fifo: is a named pipe, not a file"},
      {{"scene", "build", p + "dir", "-o", p + "out"}, p + "dir: is a folder"},
      {{"scene", "dump", p + "dir"}, p + "dir: is a folder"},
      {{"scene", "build", description, "-o", p + "out"},
       "objects[0].mesh.obj: " + p + "fifo: is a named pipe, not a file"},
  };
  // These cases are added only where a device node could be made; the others run regardless. The
  // zero device has no end, so reading it whole would never finish.
  if (zero) {
    cases.push_back(
        {{"script", "compile", *zero, "-o", p + "out"}, *zero + ": is a device, not a file"});
    cases.push_back(
        {{"scene", "build", *zero, "-o", p + "out"}, *zero + ": is a device, not a file"});
  }
  for (const Case& test : cases) {
    SCOPED_TRACE(test.arguments[0] + " " + test.arguments[1]);
    const ProcessResult run = Demotool(test.arguments);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errors.find(test.message), std::string::npos) << run.errors;
    // Checked after each case, so that a refused input is shown to leave no output, not even an
    // empty one.
    EXPECT_FALSE(fs::exists(p + "out"));
  }
}

}  // namespace
