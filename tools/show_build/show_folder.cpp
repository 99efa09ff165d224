/*
 * Turns a folder on disk into the list of files a show is made from, each with its kind and the
 * archive entry it gives. ScanShowFolder lets FolderWalk collect all path pairs first, then drops
 * hidden and left-out files, classifies the rest by relative path and refuses two sources for one
 * entry. Links are resolved against the canonical root, which is how one that stays inside is told
 * from one that leaves. OutsideLinks counts the files behind the latter and prints them only after
 * the loop, so a scan that throws prints no such warning.
 */
#include "tools/show_build/show_folder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "base/printable.h"
#include "tools/common/file_io.h"
#include "tools/packer/pack_job.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSceneDescriptionSuffix = ".scene.json";

bool EndsWith(std::string_view text, std::string_view suffix) {
  // The size test has to come first: for a text shorter than the suffix the subtraction would wrap
  // and substr would throw.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  // The character goes in as unsigned char because std::tolower is undefined for negative values,
  // which bytes of non-ASCII names can be.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

// Dot files and folders, and editors' backups.
bool PassedOver(std::string_view relative) {
  // Each part is tested, so a file deep below a dot folder is dropped too. The walk still enters
  // such folders; only their files are discarded here.
  const std::vector<std::string> parts = SplitRelative(relative);
  return std::any_of(parts.begin(), parts.end(), [](std::string_view part) {
    return part.starts_with('.') || part.ends_with('~');
  });
}

// The links of a show folder that lead out of it, with the files that come through each.
class OutsideLinks {
 public:
  explicit OutsideLinks(const std::string& folder)
      : folder_(folder), root_(fs::weakly_canonical(fs::absolute(folder))) {}

  // Notes the file (its real path) when it lies outside, under the first link on its way out.
  void Note(const std::string& relative, const fs::path& real) {
    if (IsWithinFolder(real, root_)) return;
    fs::path at = folder_;
    // For "a/b/c.png" this tries a, a/b and a/b/c.png in turn and stops at the first link whose
    // target lies outside, so a file is counted once.
    for (const std::string& part : SplitRelative(relative)) {
      at /= part;
      std::error_code error;
      if (!fs::is_symlink(at, error)) continue;
      const fs::path target = fs::weakly_canonical(fs::absolute(at), error);
      if (IsWithinFolder(target, root_)) continue;
      // Keyed by the link's own path: a new key starts with a count of zero, and later files
      // through the same link add to it.
      auto& [where, files] = links_[at.string()];
      where = target.string();
      ++files;
      return;
    }
  }
  void Report() const {
    for (const auto& [link, found] : links_) {
      const auto& [target, files] = found;
      std::fprintf(stderr,
                   "%s: warning: a link out of the show folder, to %s: %zu file%s built into "
                   "the show from there\n",
                   Printable(link).c_str(), Printable(target).c_str(), files,
                   files == 1 ? "" : "s");
    }
  }

 private:
  fs::path folder_;
  fs::path root_;
  std::map<std::string, std::pair<std::string, std::size_t>> links_;
};

std::string EntryOf(const std::string& relative, ShowFileKind kind) {
  switch (kind) {
    case ShowFileKind::kTimeline:
      return "demo.script";
    case ShowFileKind::kTextureList:
      return "textures.script";
    case ShowFileKind::kSceneDescription:
      // Only ".json" is cut off: "sets/a.scene.json" gives "sets/a.scene".
      return relative.substr(0, relative.size() - std::string_view(".json").size());
    case ShowFileKind::kModel:
    case ShowFileKind::kMusic:
      return {};
    case ShowFileKind::kPacked:
      break;
  }
  return relative;
}

// The files of a show folder in the byte order of their relative paths. A link to a folder
// inside the show is not followed (its files are walked under their own names), and a folder
// outside is walked once however many links lead to it, so every walk ends.
class FolderWalk {
 public:
  explicit FolderWalk(const std::string& folder)
      : root_(fs::weakly_canonical(fs::absolute(folder))) {
    Visit(folder, "");
  }
  // Not const, so that the scan can move the strings out instead of copying them.
  std::vector<std::pair<std::string, std::string>>& files() { return files_; }  // path, relative

 private:
  void Visit(const fs::path& path, const std::string& relative) {
    std::error_code error;
    const std::string shown = path.string();
    // The status is that of a link's target, so a link to something that is gone stops the scan
    // with "cannot find".
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) throw std::runtime_error("cannot find " + shown);
    if (fs::is_regular_file(status)) {
      files_.emplace_back(shown, relative);
      return;
    }
    if (!fs::is_directory(status))
      throw std::runtime_error(shown + " is neither a file nor a directory");
    const fs::path real = fs::canonical(path, error);
    // The empty relative path is the show folder itself, which may well be a link and must still
    // be walked.
    if (!relative.empty() && fs::is_symlink(path, error) && IsWithinFolder(real, root_)) return;
    // The set holds canonical paths, so a second way into a folder finds it there and adds
    // nothing. This is what ends a loop of links.
    if (!folders_.insert(real).second) return;
    std::vector<std::string> children;
    fs::directory_iterator it(path, error);
    if (error) throw std::runtime_error("cannot read directory " + shown + ": " + error.message());
    for (const fs::directory_entry& entry : it)
      children.push_back(entry.path().filename().string());
    // The directory iterator promises no order. Sorting makes the result repeatable, including
    // which of several links to one outside folder is the one walked.
    std::sort(children.begin(), children.end());
    for (const std::string& child : children) {
      Visit(path / child, relative.empty() ? child : relative + "/" + child);
    }
  }

  fs::path root_;
  std::set<fs::path> folders_;
  std::vector<std::pair<std::string, std::string>> files_;
};

}  // namespace

std::vector<std::string> SplitRelative(std::string_view relative) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  // The bound is inclusive, so an empty path gives one empty part and "a/" gives "a" and "". For
  // "a/b", begin goes 0, 2, 4 and the loop stops past size 3.
  while (begin <= relative.size()) {
    const std::size_t end = std::min(relative.find('/', begin), relative.size());
    parts.emplace_back(relative.substr(begin, end - begin));
    begin = end + 1;
  }
  return parts;
}

// Compares whole path parts, not characters, so "/show2" is not taken to lie within "/show".
bool IsWithinFolder(const fs::path& path, const fs::path& folder) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first ==
         folder.end();
}

ShowFileKind KindOfShowFile(std::string_view relative) {
  // Both names count only at the top of the folder: "sub/timeline.txt" is packed as it is.
  if (relative == "timeline.txt") return ShowFileKind::kTimeline;
  if (relative == "textures.txt") return ShowFileKind::kTextureList;
  const std::string lowered = Lowered(relative);
  // The suffix is matched in its exact case and needs a name before it, while the model and music
  // endings below ignore case.
  if (EndsWith(relative, kSceneDescriptionSuffix) &&
      relative.size() > kSceneDescriptionSuffix.size() && !relative.ends_with("/.scene.json")) {
    return ShowFileKind::kSceneDescription;
  }
  if (EndsWith(lowered, ".obj")) return ShowFileKind::kModel;
  for (const std::string_view music : {".ogg", ".wav", ".flac", ".mp3"}) {
    if (EndsWith(lowered, music)) return ShowFileKind::kMusic;
  }
  return ShowFileKind::kPacked;
}

std::vector<ShowFolderFile> ScanShowFolder(const std::string& folder,
                                           const std::vector<std::string>& leftOut) {
  CheckFolder(folder);
  std::vector<fs::path> skipped;
  for (const std::string& path : leftOut) {
    // weakly_canonical accepts paths that do not exist yet, such as an output that is still to be
    // built.
    skipped.push_back(fs::weakly_canonical(fs::absolute(path)).lexically_normal());
  }
  std::vector<ShowFolderFile> files;
  std::map<std::string, std::string> sourceOfEntry;
  OutsideLinks outside(folder);
  FolderWalk walk(folder);
  for (auto& [path, relative] : walk.files()) {
    if (PassedOver(relative)) continue;
    const fs::path real = fs::weakly_canonical(fs::absolute(path)).lexically_normal();
    if (std::any_of(skipped.begin(), skipped.end(),
                    [&](const fs::path& out) { return IsWithinFolder(real, out); })) {
      continue;
    }
    // This has to come before the moves below, which empty relative.
    outside.Note(relative, real);
    ShowFolderFile file;
    file.path = std::move(path);
    file.relative = std::move(relative);
    file.kind = KindOfShowFile(file.relative);
    file.entry = EntryOf(file.relative, file.kind);
    if (!file.entry.empty()) {
      // emplace keeps the first file of an entry, so both can be named. A file called
      // "demo.script" beside timeline.txt ends here.
      const auto [earlier, fresh] = sourceOfEntry.emplace(file.entry, file.path);
      if (!fresh) {
        throw std::runtime_error(earlier->second + " and " + file.path + " both give the entry " +
                                 file.entry);
      }
    }
    files.push_back(std::move(file));
  }
  outside.Report();
  return files;
}

bool IsShowFolder(const std::string& path) {
  // With an error code, a path that cannot be examined gives false instead of an exception.
  std::error_code error;
  return fs::is_directory(path, error) && fs::exists(fs::path(path) / "timeline.txt", error);
}
