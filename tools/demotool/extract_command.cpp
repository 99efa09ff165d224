#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive.h"
#include "archive/entry_name.h"
#include "base/printable.h"
#include "tools/common/archive_input.h"
#include "tools/common/file_io.h"
#include "tools/common/folder_file.h"
#include "tools/common/output_file.h"
#include "tools/common/progress_bar.h"
#include "tools/demotool/tool_command.h"

namespace {

// Archives above this many bytes of entries show a progress bar on a terminal.
constexpr std::uint64_t kProgressThreshold = 4 << 20;

// Two digits make one byte, in either case: "4a6F" gives "Jo".
std::string FromHex(const std::string& hex) {
  if (hex.size() % 2 != 0) throw UsageError("--name-hex needs an even number of hex digits");
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const std::string pair = hex.substr(i, 2);
    // Checked before std::stoi, which would accept a pair such as "+1" and throw something other
    // than a UsageError for "zz".
    if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      throw UsageError("--name-hex takes hex digits only");
    }
    bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
  }
  return bytes;
}

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(Printable(path) + ": cannot " + what + ": " + SystemReason(errno));
}

// An entry's bytes on their way to a file descriptor. A failed write is kept, not thrown, so
// that the decoder finishes its entry and the caller reports the first error.
class DescriptorSink : public ByteSink {
 public:
  explicit DescriptorSink(int descriptor) : descriptor_(descriptor) {}
  void Write(const std::uint8_t* bytes, std::size_t count) override {
    if (error_ == 0 && !WriteAll(descriptor_, {bytes, count})) error_ = errno;
    done_ += count;
  }
  int error() const { return error_; }
  std::uint64_t done() const { return done_; }

 private:
  int descriptor_;
  int error_ = 0;
  std::uint64_t done_ = 0;
};

// Extracts one entry into a file descriptor; the damage, or nothing when it is intact.
std::optional<std::string> ExtractInto(Archive& archive, const ArchiveEntry& entry,
                                       DescriptorSink& sink, const std::string& shownPath) {
  const Extracted extracted = archive.Extract(entry, sink);
  if (sink.error() != 0) {
    errno = sink.error();
    Fail("write", shownPath);
  }
  if (extracted.Intact(entry)) return std::nullopt;
  return extracted.Damage(entry);
}

// An entry's name as the parts of a path below the target folder, split at both separators
// ("." and empty parts dropped), or why it could land anywhere else. Symbolic links on the
// way are never followed (see tools/common/folder_file.h).
struct NameParts {
  std::vector<std::string> parts;
  const char* refusal = nullptr;
};

// The system's limits for a path below the target folder: a longer name could only fail part
// way, after making folders to a depth the name alone decides.
struct PathLimits {
  std::size_t path;  // bytes of the whole path, the target folder's included
  std::size_t part;  // bytes of one file or folder name
};

PathLimits LimitsBelow(const std::string& target) {
  const long path = ::pathconf(target.c_str(), _PC_PATH_MAX);
  const long part = ::pathconf(target.c_str(), _PC_NAME_MAX);
  return {path > 0 ? static_cast<std::size_t>(path) : PATH_MAX,
          part > 0 ? static_cast<std::size_t>(part) : NAME_MAX};
}

// name is the entry's name as its owner wrote it (EntryName).
NameParts SplitName(const std::string& name, const std::string& target, const PathLimits& limits) {
  NameParts split;
  if (name.empty()) {
    split.refusal = "an empty name";
  } else if (target.size() + 1 + name.size() >= limits.path) {
    split.refusal = "longer than the system's path limit";
  } else if (name.front() == '/' || name.front() == '\\') {
    split.refusal = "an absolute name";
  } else if (name.size() >= 2 && name[1] == ':' &&
             std::isalpha(static_cast<unsigned char>(name[0])) != 0) {
    split.refusal = "a drive letter";
  } else if (name.back() == '/' || name.back() == '\\') {
    split.refusal = "a folder's name, not a file's";
  }
  std::string part;
  for (std::size_t i = 0; i <= name.size() && !split.refusal; ++i) {
    if (i < name.size() && name[i] != '/' && name[i] != '\\') {
      part += name[i];
      continue;
    }
    if (part == "..") split.refusal = "a .. part";
    if (part.size() > limits.part) split.refusal = "a part longer than the system's name limit";
    if (!part.empty() && part != ".") split.parts.push_back(part);
    part.clear();
  }
  if (!split.refusal && split.parts.empty()) split.refusal = "no file name";
  return split;
}

// The folders of the last entry's path below the target, kept open: the entries of a folder
// mostly follow one another, and each folder is then opened or made once, not once an entry.
class OpenFolders {
 public:
  OpenFolders(int root, std::string target) : root_(root), target_(std::move(target)) {}

  // The folder of the parts before the last, made where missing; its path is in shownPath.
  int Open(const std::vector<std::string>& parts, std::string& shownPath) {
    const std::size_t depth = parts.size() - 1;
    std::size_t kept = 0;
    while (kept < std::min(depth, names_.size()) && names_[kept] == parts[kept]) ++kept;
    names_.resize(kept);
    folders_.erase(folders_.begin() + static_cast<std::ptrdiff_t>(kept), folders_.end());
    shownPath = target_;
    for (std::size_t i = 0; i < depth; ++i) {
      shownPath += "/" + parts[i];
      if (i < kept) continue;
      folders_.emplace_back(
          OpenFolder(i == 0 ? root_ : folders_.back().get(), parts[i], shownPath));
      names_.push_back(parts[i]);
    }
    return depth == 0 ? root_ : folders_.back().get();
  }

 private:
  int root_;
  std::string target_;
  std::vector<std::string> names_;
  std::vector<OpenDescriptor> folders_;
};

// Hands an entry's bytes to an output as they come.
class OutputSink : public ByteSink {
 public:
  explicit OutputSink(OutputFile& output) : output_(output) {}
  void Write(const std::uint8_t* bytes, std::size_t count) override {
    output_.Write({bytes, count});
  }

 private:
  OutputFile& output_;
};

// The entry of that key or, failing that, of that name as its owner wrote it, which is what
// list shows.
std::optional<ArchiveEntry> FindEntry(const Archive& archive, const std::string& name) {
  if (const auto entry = archive.Find(name)) return entry;
  for (const auto& [key, entry] : archive.directory()) {
    if (entry.unicodeName && EntryName(key, true) == name) return entry;
  }
  return std::nullopt;
}

int ExtractOne(Archive& archive, const std::string& path, const std::string& name,
               const std::string& output) {
  const auto entry = FindEntry(archive, name);
  if (!entry) {
    throw std::runtime_error(Printable(path) + ": no entry \"" + Printable(name) + "\"");
  }
  OutputFile file(output);
  OutputSink sink(file);
  const Extracted extracted = archive.Extract(*entry, sink);
  if (extracted.Intact(*entry)) {
    file.Commit();
    return 0;
  }
  std::fprintf(stderr, "demotool extract: %s: %s\n", Printable(name).c_str(),
               extracted.Damage(*entry).c_str());
  return 1;
}

// Extracts an entry to the path of parts below the target folder, making the folders on the
// way; the damage, or nothing when it is intact.
std::optional<std::string> ExtractBelow(Archive& archive, const ArchiveEntry& entry,
                                        OpenFolders& folders, const std::vector<std::string>& parts,
                                        std::uint64_t& done) {
  std::string shownPath;
  const int folder = folders.Open(parts, shownPath);
  shownPath += "/" + parts.back();
  FolderFile file(folder, parts.back(), shownPath);
  DescriptorSink sink(file.descriptor());
  const auto damage = ExtractInto(archive, entry, sink, shownPath);
  if (!damage) file.Commit();
  done += sink.done();
  return damage;
}

int ExtractAll(Archive& archive, const std::string& target) {
  if (::mkdir(target.c_str(), 0755) != 0 && errno != EEXIST) Fail("make", target);
  const OpenDescriptor root(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) Fail("open", target);

  std::uint64_t total = 0;
  for (const auto& [name, entry] : archive.directory()) total += entry.unpackedSize;
  ProgressBar bar(::isatty(STDERR_FILENO) && total >= kProgressThreshold);
  OpenFolders folders(root.get(), target);
  std::uint64_t done = 0;
  int status = 0;
  const PathLimits limits = LimitsBelow(target);
  for (const auto& [key, entry] : archive.directory()) {
    const std::string name = EntryName(key, entry.unicodeName);
    const std::string shown = Printable(name);
    const NameParts split = SplitName(name, target, limits);
    if (split.refusal) {
      bar.End();
      std::fprintf(stderr, "demotool extract: %s: refused: %s\n", shown.c_str(), split.refusal);
      status = 1;
      continue;
    }
    std::optional<std::string> problem;
    try {
      problem = ExtractBelow(archive, entry, folders, split.parts, done);
    } catch (const std::runtime_error& error) {
      problem = error.what();
    }
    if (problem) {
      bar.End();
      std::fprintf(stderr, "demotool extract: %s: %s\n", shown.c_str(), problem->c_str());
      status = 1;
    }
    bar.Show(done, total);
  }
  bar.End();
  return status;
}

int RunExtract(Arguments& arguments) {
  const auto output = arguments.Option("--output", "-o");
  const auto target = arguments.Option("--directory", "-d");
  const auto hexName = arguments.Option("--name-hex");
  if (target && (output || hexName)) throw UsageError("-d extracts every entry: give no name");
  const auto positionals = target || hexName ? arguments.Positionals({"ARCHIVE"})
                                             : arguments.Positionals({"ARCHIVE", "NAME"});
  const std::string& path = positionals[0];
  const auto archive = OpenArchive(path);
  const std::string cut = CutShort(Printable(path), *archive);
  if (!cut.empty()) std::fprintf(stderr, "demotool extract: %s\n", cut.c_str());
  if (target) return ExtractAll(*archive, *target) | (cut.empty() ? 0 : 1);
  const std::string name = hexName ? FromHex(*hexName) : positionals[1];
  return ExtractOne(*archive, path, name, output.value_or("-"));
}

const RegisterToolCommand registration({
    .name = "extract",
    .usage =
        "usage: demotool extract ARCHIVE NAME [-o FILE]\n"
        "       demotool extract ARCHIVE --name-hex HEX [-o FILE]\n"
        "       demotool extract ARCHIVE -d DIR\n"
        "Extracts the entry NAME (matched byte for byte, case-sensitive) from ARCHIVE, or with\n"
        "-d every entry into DIR, making folders of both / and \\ in names. Each entry is\n"
        "checked against its CRC-32 and size: a damaged one is reported, leaves no file and\n"
        "makes the exit status 1 (on standard output its bytes have already gone out). Names\n"
        "are written as their owners wrote them (the format's Unicode names decoded); names\n"
        "that are empty, absolute, have a drive letter or a .. part, or pass the system's\n"
        "limits of a path or a file name, are refused. NAME is a name as list shows it.\n\n"
        "  -o, --output FILE     write to FILE instead of standard output\n"
        "  --name-hex HEX        give the name as hex bytes, for names a shell cannot type\n"
        "  -d, --directory DIR   extract every entry below DIR\n",
    .run = RunExtract,
});

}  // namespace
