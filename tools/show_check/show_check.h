#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

struct CheckReport {
  std::vector<std::string> records;  // one line per record, in script order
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
