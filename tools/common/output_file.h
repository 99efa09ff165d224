#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// What an output path names, found before anything is written to it. Symbolic links are
// followed to the name that holds the file, so that writing replaces the link's target and the
// link stays.
struct OutputTarget {
  enum class Kind {
    kStandardOutput,  // "-"
    kFile,            // a regular file or no file yet: made beside and renamed over it
    kStream,          // a named pipe, a terminal or another device: written straight into
  };
  Kind kind = Kind::kFile;
  std::string path;                   // as given, for messages
  std::string file;                   // the links followed
  std::optional<struct stat> status;  // of the file that is there, if any

  // Throws std::runtime_error naming the path for a folder, a file that cannot be written, a
  // loop of links, and a file this run has read as an input (CheckInput and ReadWholeFile in
  // file_io.h).
  static OutputTarget Find(const std::string& path);

  // A temporary file beside a kFile target, open for writing, with the permissions, owner and
  // group of the file it is to replace (the owner where the process may set it), or those of a
  // new file. Its name is the file's with ".partial-XXXXXX" made unique before the extension
  // (for programs that choose a format by it; "show.partial-AbC123.mp4") or at the end. Throws
  // std::runtime_error naming the path.
  int CreateReplacement(std::string& temporary, std::string_view extension = {}) const;
};

// Where a tool writes what it makes, as a stream: open a path, Write chunks, then Commit. An
// output that is destroyed before Commit, or whose writing failed, is discarded. By the kind of
// target (see OutputTarget):
// - a regular file or a new one is written as a temporary file beside it that Commit renames
//   over it, so the path holds either its earlier bytes or all of the new ones, never a part;
// - a pipe or a device, and standard output ("-"), get the bytes as they come; what they were
//   given cannot be taken back.
// Inputs are to be read, or checked with CheckInput, before their output is opened. Every failure
// throws std::runtime_error naming the path ("standard output" for "-"). A file-size limit is a
// failure only where SIGXFSZ is ignored (IgnoreFileSizeSignal). An interrupt, a termination or
// a lost terminal removes the temporary files before the process ends, unless the program
// handles that signal itself. A replaced file's other hard links keep its earlier bytes.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  void Write(std::span<const std::uint8_t> bytes);
  void Commit();

 private:
  [[noreturn]] void Fail(int error);
  void Discard();

  OutputTarget target_;
  int descriptor_ = -1;
  std::string temporary_;  // empty unless the target is a file
  bool committed_ = false;
};

// Makes a file-size limit (ulimit -f) fail the write that meets it with EFBIG, instead of
// killing the process with a temporary file left behind. Programs started afterwards inherit it.
void IgnoreFileSizeSignal();

// Flushes standard output at the end of a tool's run. A write error on it (a full disk, a
// closed terminal) makes the run a failure: "TOOL: write error: REASON" on standard error and
// status 1; otherwise the status is kept.
int FinishStandardOutput(std::string_view tool, int status);
