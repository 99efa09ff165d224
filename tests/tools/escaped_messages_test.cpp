// Every message that quotes a show's text gives it escaped: a name holding a terminal's title
// sequence (ESC ] 0 ; ... BEL) and its clear-screen sequence (ESC [ 2 J) never reaches the
// terminal as those bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

const std::string kRaw = "\x1b]0;owned\x07\x1b[2J";
const std::string kShown = "\\x1b]0;owned\\x07\\x1b[2J";

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(EscapedMessages, EveryMessageThatQuotesAShowsText) {
  const TempDir folder;
  std::filesystem::create_directory(folder.path() + "/show");
  // A show whose effect and music are named with the sequences, written as the text format's
  // escapes.
  folder.Write("show/timeline.txt", Bytes("0 effect \"\\x1b]0;owned\\x07\\x1b[2JX\" 0 1 0\n"
                                          "0 music 0 \"\\x1b]0;owned\\x07\\x1b[2Jm.ogg\"\n"));
  // Texts with the bytes themselves, and descriptions with JSON's escapes of them.
  const std::string script = folder.Write("bad.txt", Bytes("0 " + kRaw + "blink 1\n"));
  const std::string json = "\\u001b]0;owned\\u0007\\u001b[2J";
  const std::string key = folder.Write("key.json", Bytes("{\"" + json + "k\": 1}"));
  const std::string obj = folder.Write(
      "obj.json",
      Bytes("{\"objects\": [{\"type\": \"mesh\", \"mesh\": {\"obj\": \"" + json + "x.obj\"}}]}"));
  const std::string out = folder.path() + "/out";
  const struct {
    std::vector<std::string> arguments;
    std::string message;  // on standard output or standard error
  } rows[] = {
      {{"check", folder.path() + "/show"}, "effect " + kShown + "X origin 0"},
      {{"check", folder.path() + "/show"}, "unknown effect \"" + kShown + "X\""},
      {{"check", folder.path() + "/show"}, "music: " + folder.path() + "/show/" + kShown + "m.ogg"},
      {{"build", folder.path() + "/show", "-o", folder.path() + "/built/demo.dat"},
       "unknown effect \"" + kShown + "X\""},
      {{"script", "compile", script, "-o", out}, "unknown command '" + kShown + "blink'"},
      {{"scene", "build", key, "-o", out}, "unknown key '" + kShown + "k'"},
      {{"scene", "build", obj, "-o", out}, folder.path() + "/" + kShown + "x.obj: no such file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    std::vector<std::string> command = {BuiltProgram("demotool")};
    command.insert(command.end(), row.arguments.begin(), row.arguments.end());
    const ProcessResult run = RunProcess(command);
    EXPECT_NE((run.output + run.errors).find(row.message), std::string::npos)
        << run.output << run.errors;
    EXPECT_EQ((run.output + run.errors).find('\x1b'), std::string::npos);
    EXPECT_EQ((run.output + run.errors).find('\x07'), std::string::npos);
  }
}

}  // namespace
