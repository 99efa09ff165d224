#include "tools/show_build/show_folder.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "tools/common/file_io.h"
#include "tools/packer/pack_job.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSceneDescriptionSuffix = ".scene.json";

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

// Dot files and folders, and editors' backups.
bool PassedOver(std::string_view relative) {
  std::size_t begin = 0;
  while (begin <= relative.size()) {
    const std::size_t end = std::min(relative.find('/', begin), relative.size());
    const std::string_view part = relative.substr(begin, end - begin);
    if (part.starts_with('.') || part.ends_with('~')) return true;
    begin = end + 1;
  }
  return false;
}

std::string EntryOf(const std::string& relative, ShowFileKind kind) {
  switch (kind) {
    case ShowFileKind::kTimeline:
      return "demo.script";
    case ShowFileKind::kTextureList:
      return "textures.script";
    case ShowFileKind::kSceneDescription:
      return relative.substr(0, relative.size() - std::string_view(".json").size());
    case ShowFileKind::kModel:
    case ShowFileKind::kMusic:
      return {};
    case ShowFileKind::kPacked:
      break;
  }
  return relative;
}

}  // namespace

bool IsWithinFolder(const fs::path& path, const fs::path& folder) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first ==
         folder.end();
}

ShowFileKind KindOfShowFile(std::string_view relative) {
  if (relative == "timeline.txt") return ShowFileKind::kTimeline;
  if (relative == "textures.txt") return ShowFileKind::kTextureList;
  const std::string lowered = Lowered(relative);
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
    skipped.push_back(fs::weakly_canonical(fs::absolute(path)).lexically_normal());
  }
  std::vector<ShowFolderFile> files;
  std::map<std::string, std::string> sourceOfEntry;
  for (PackInput& input : CollectInputs({folder}, folder, '/')) {
    if (PassedOver(input.name)) continue;
    const fs::path real = fs::weakly_canonical(fs::absolute(input.path)).lexically_normal();
    if (std::any_of(skipped.begin(), skipped.end(),
                    [&](const fs::path& out) { return IsWithinFolder(real, out); })) {
      continue;
    }
    ShowFolderFile file;
    file.path = std::move(input.path);
    file.relative = std::move(input.name);
    file.kind = KindOfShowFile(file.relative);
    file.entry = EntryOf(file.relative, file.kind);
    if (!file.entry.empty()) {
      const auto [earlier, fresh] = sourceOfEntry.emplace(file.entry, file.path);
      if (!fresh) {
        throw std::runtime_error(earlier->second + " and " + file.path + " both give the entry " +
                                 file.entry);
      }
    }
    files.push_back(std::move(file));
  }
  return files;
}

bool IsShowFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error) && fs::exists(fs::path(path) / "timeline.txt", error);
}
