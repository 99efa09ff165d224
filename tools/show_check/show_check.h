#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "script/layer.h"
#include "tools/show_check/show_content.h"

// What the player will do with a show, told before any frame is drawn: every record of its
// script with its parameters by name and, for effects, when they start and end; the show's
// length; and every problem the player would meet or silently pass over. Errors stop the load
// or keep the show from ever ending; warnings are things the player skips or draws otherwise
// than the author likely meant.
struct CheckProblem {
  bool error = false;
  // "FILE:LINE" of a show folder's source, or what it concerns: "record 3" (counted from 1),
  // "layer 5", "textures.script".
  std::string where;
  bool placed = false;  // where is "FILE:LINE"
  std::string text;
};

// The time an effect holds its layer, from when its record runs until it ends or another
// effect takes the layer; the preview's timeline draws it as a bar.
struct CheckSpan {
  std::int32_t layer = 0;
  std::string name;
  std::int32_t start = 0;
  std::optional<std::int32_t> end;  // none while it has not ended by the show's last record
  std::string where;                // "timeline.txt:4" or "record 3"
  std::size_t record = 0;           // its number in the script, from 1
};

// A command other than an effect, at the time it runs: a tick on the preview's timeline.
struct CheckTick {
  std::int32_t time = 0;
  std::int32_t layer = -1;  // the layer it acts on, or -1
  std::string command;
  std::string where;
  std::size_t record = 0;
};

// The music the show plays: its file beside the archive, and the show time its start is at.
struct CheckMusic {
  std::int32_t start = 0;
  std::int32_t offset = 0;
  std::string file;
};

struct CheckReport {
  std::vector<std::string> records;  // one line per record, in script order
  std::vector<CheckSpan> spans;
  std::vector<CheckTick> ticks;
  std::optional<CheckMusic> music;
  std::vector<CheckProblem> problems;
  // When the show ends: the last command has run and no layer is active. None when it never
  // does; atLeast when an effect's end is not known beforehand (a scrolling text).
  std::optional<std::int32_t> length;
  bool atLeast = false;

  bool HasErrors() const;
};

CheckReport CheckShow(const ShowContent& show);

// The records and the length, for standard output.
std::string CheckListingText(const CheckReport& report);
// "FILE:LINE: error: TEXT" for a problem placed in a source, else "NAME: error: WHERE: TEXT"
// (or warning), where NAME is the show's path.
std::string ProblemLine(const std::string& name, const CheckProblem& problem);
// Every problem's line, for standard error.
std::string CheckProblemsText(const std::string& name, const CheckReport& report);
