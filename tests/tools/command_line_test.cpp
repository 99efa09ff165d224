// Every program and every demotool command speaks alike: --help and --version on standard
// output with status 0; a mistake in the command line as "PROGRAM: what" with a pointer to
// --help; a file that cannot be read as "PROGRAM: FILE: reason", the system's reason where there
// is one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "project_version.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

// Starts the built programs as child processes and compares exit status, standard output and
// standard error with what a user should see. One test asks for help and version; the other walks
// a table of wrong command lines and unreadable paths, each paired with its exact error text. Both
// tables hold the short program name, which BuiltProgram turns into a path just before RunProcess,
// so expected messages are written with the short name. The rows of the second table share one
// temporary folder, and the checks rely on no row creating the output path in it.
struct Row {
  std::vector<std::string> arguments;  // the program first
  std::string errors;                  // all of standard error, for status 1
};

// The program may include its command, so that the pointer leads to that command's own help:
// Mistake("demotool build", "missing argument SHOWDIR") gives "demotool build: missing argument
// SHOWDIR", then "Try 'demotool build --help'.", each ending in a newline.
std::string Mistake(const std::string& program, const std::string& what) {
  return program + ": " + what + "\nTry '" + program + " --help'.\n";
}

TEST(CommandLine, HelpAndVersionOfEveryProgramAndCommand) {
  // The second of each pair is the name the version line must carry. A command answers with the
  // name of the whole tool, so {"demotool", "build"} expects "demotool" there.
  const std::vector<std::pair<std::vector<std::string>, std::string>> programs = {
      {{"demotool"}, "demotool"},          {{"demotool-show"}, "demotool"},
      {{"demo-capture"}, "demo-capture"},  {{"demo-preview"}, "demo-preview"},
      {{"demo-player"}, "demo-player"},    {{"demotool", "build"}, "demotool"},
      {{"demotool", "check"}, "demotool"}, {{"demotool", "extract"}, "demotool"},
      {{"demotool", "list"}, "demotool"},  {{"demotool", "pack"}, "demotool"},
      {{"demotool", "scene"}, "demotool"}, {{"demotool", "script"}, "demotool"},
      {{"demotool", "test"}, "demotool"},  {{"demotool", "textures"}, "demotool"},
  };
  for (const auto& [words, name] : programs) {
    // Built from the words before the program becomes a path: {"demotool", "build"} gives "usage:
    // demotool build".
    std::string usage = "usage: " + words[0];
    for (std::size_t i = 1; i < words.size(); ++i) usage += " " + words[i];
    // The second program must present itself as demotool. Its entry has a single word, so
    // overwriting the text loses no command name.
    if (words[0] == "demotool-show") usage = "usage: demotool";
    for (const char* flag : {"--help", "--version"}) {
      // A fresh copy for each flag, because the program is replaced and the flag appended; words
      // must stay as it is for the next round and for the trace.
      std::vector<std::string> command = words;
      command[0] = BuiltProgram(command[0]);
      command.push_back(flag);
      SCOPED_TRACE(words.back() + " " + flag);
      const ProcessResult run = RunProcess(command);
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_EQ(run.errors, "");
      if (std::string(flag) == "--help") {
        // Just the start is compared, so the rest of the help can be reworded without touching
        // this test. The version line below is compared whole.
        EXPECT_TRUE(run.output.starts_with(usage)) << run.output;
      } else {
        EXPECT_EQ(run.output, name + " " + kProjectVersion + "\n");
      }
    }
  }
}

TEST(CommandLine, MistakesAndFilesThatCannotBeRead) {
  const TempDir folder;
  // Never created, so that any command given this path meets a file that is not there.
  const std::string missing = folder.path() + "/missing";
  const std::string dir = folder.path() + "/dir";
  const std::string file = folder.Write("file.txt", {'n', 'o', '\n'});
  std::filesystem::create_directory(dir);
  const std::string out = folder.path() + "/out";
  // Held without the program's name and the final newline, since the rows put different commands
  // in front of the same reason.
  const std::string gone = missing + ": no such file or directory";
  const std::string isFolder = dir + ": is a folder";
  // Rows with two things wrong also fix the order of the checks. "extract" with a missing archive
  // and no NAME must complain about the argument, so arguments are counted before files are
  // opened; "build --bogus" with a missing folder must complain about the option first.
  const Row rows[] = {
      {{"demotool", "--bogus"}, Mistake("demotool", "unknown option '--bogus'")},
      {{"demotool", "bogus"}, Mistake("demotool", "unknown command 'bogus'")},
      {{"demotool", "build", "--bogus", missing},
       Mistake("demotool build", "unknown option '--bogus'")},
      {{"demotool", "build", "-o", out}, Mistake("demotool build", "missing argument SHOWDIR")},
      {{"demotool", "build", missing, "-o", out}, "demotool build: " + gone + "\n"},
      {{"demotool", "build", file, "-o", out}, "demotool build: " + file + ": not a folder\n"},
      {{"demotool", "check", "--bogus"}, Mistake("demotool check", "unknown option '--bogus'")},
      {{"demotool", "check"}, Mistake("demotool check", "missing argument SHOWDIR|ARCHIVE")},
      {{"demotool", "check", missing}, "demotool check: " + gone + "\n"},
      {{"demotool", "check", dir},
       "demotool check: " + dir + "/demo.dat: no such file or directory\n"},
      {{"demotool", "check", file}, "demotool check: " + file + ": not an archive\n"},
      {{"demotool", "extract", "-x", missing}, Mistake("demotool extract", "unknown option '-x'")},
      {{"demotool", "extract", missing}, Mistake("demotool extract", "missing argument NAME")},
      {{"demotool", "extract", missing, "a"}, "demotool extract: " + gone + "\n"},
      {{"demotool", "extract", dir, "a"}, "demotool extract: " + isFolder + "\n"},
      {{"demotool", "list", "--jsn", missing}, Mistake("demotool list", "unknown option '--jsn'")},
      {{"demotool", "list"}, Mistake("demotool list", "missing argument ARCHIVE")},
      {{"demotool", "list", missing}, "demotool list: " + gone + "\n"},
      {{"demotool", "list", dir}, "demotool list: " + isFolder + "\n"},
      {{"demotool", "list", missing, dir},
       Mistake("demotool list", "too many arguments: '" + dir + "' is one more")},
      {{"demotool", "pack", "--bogus", "-o", out, file},
       Mistake("demotool pack", "unknown option '--bogus'")},
      {{"demotool", "pack", "-o", out}, Mistake("demotool pack", "missing argument PATH")},
      {{"demotool", "pack", "-o", out, missing}, "demotool pack: " + gone + "\n"},
      {{"demotool", "pack", "--root", folder.path(), "-o", dir, file},
       "demotool pack: " + dir + ": cannot write: it is a folder\n"},
      {{"demotool", "scene", "dump", "--bogus", missing},
       Mistake("demotool scene", "unknown option '--bogus'")},
      {{"demotool", "scene", "dump"}, Mistake("demotool scene", "missing argument FILE")},
      {{"demotool", "scene", "dump", missing}, "demotool scene: " + gone + "\n"},
      {{"demotool", "scene", "build", dir, "-o", out}, "demotool scene: " + isFolder + "\n"},
      {{"demotool", "script", "dump", "--bogus", missing},
       Mistake("demotool script", "unknown option '--bogus'")},
      {{"demotool", "script", "dump"}, Mistake("demotool script", "missing argument FILE")},
      {{"demotool", "script", "dump", missing}, "demotool script: " + gone + "\n"},
      {{"demotool", "script", "compile", dir, "-o", out}, "demotool script: " + isFolder + "\n"},
      {{"demotool", "test", "--bogus", missing},
       Mistake("demotool test", "unknown option '--bogus'")},
      {{"demotool", "test"}, Mistake("demotool test", "missing argument ARCHIVE")},
      {{"demotool", "test", missing}, "demotool test: " + gone + "\n"},
      {{"demotool", "test", dir}, "demotool test: " + isFolder + "\n"},
      {{"demotool", "textures", "dump", "--bogus", missing},
       Mistake("demotool textures", "unknown option '--bogus'")},
      {{"demotool", "textures", "dump"}, Mistake("demotool textures", "missing argument FILE")},
      {{"demotool", "textures", "dump", missing}, "demotool textures: " + gone + "\n"},
      {{"demotool", "textures", "compile", dir, "-o", out},
       "demotool textures: " + isFolder + "\n"},
      // Options are checked before what is required.
      {{"demo-capture", "--bogus"}, Mistake("demo-capture", "unknown option '--bogus'")},
      {{"demo-capture"}, Mistake("demo-capture", "give --out or --video")},
      {{"demo-capture", "--dir", missing, "--no-write"},
       "demo-capture: " + missing + ": cannot enter: no such file or directory\n"},
      {{"demo-capture", "--dir", file, "--no-write"},
       "demo-capture: " + file + ": cannot enter: not a directory\n"},
      {{"demo-preview", "--bogus", dir}, Mistake("demo-preview", "unknown option '--bogus'")},
      {{"demo-preview"}, Mistake("demo-preview", "missing argument SHOWDIR")},
      {{"demo-preview", missing}, "demo-preview: " + gone + "\n"},
      {{"demo-preview", file}, "demo-preview: " + file + ": not a folder\n"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> command = row.arguments;
    // The program is started by its path while the expected text keeps the short name, so a
    // message that printed the path it was started with would fail.
    command[0] = BuiltProgram(command[0]);
    // The expected message names the row in a failure report, as the checks below are the same
    // lines for the whole table.
    SCOPED_TRACE(row.errors);
    const ProcessResult run = RunProcess(command);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, row.errors);
  }
  // The output path is shared by the rows that name one, so a single check at the end covers them:
  // a command that fails must not leave an output behind.
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
