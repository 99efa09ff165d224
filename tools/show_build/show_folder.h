#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A show folder, the source of a demo.dat by convention (docs/formats.md, "Show folders"):
//   timeline.txt        compiled to the entry "demo.script"
//   textures.txt        compiled to the entry "textures.script"
//   NAME.scene.json     built to the entry "NAME.scene" at the same relative place
//   *.obj               models the descriptions read; not packed
//   *.ogg .wav .flac .mp3
//                       music, copied beside the archive at the same relative place
//   anything else       packed as it is under its relative name
// Names starting with "." and editor backups ending in "~" are passed over, so that version
// control folders and editors' files stay out of the show.
enum class ShowFileKind { kTimeline, kTextureList, kSceneDescription, kModel, kMusic, kPacked };

struct ShowFolderFile {
  std::string path;      // the file, from the folder's path as given
  std::string relative;  // its path inside the folder, parts joined by '/'
  ShowFileKind kind = ShowFileKind::kPacked;
  // The archive entry it gives; empty for models and music.
  std::string entry;
};

ShowFileKind KindOfShowFile(std::string_view relative);

// Every file of the folder in the byte order of their relative paths, with what becomes of
// it. Files at or below a path of leftOut (the build's own outputs) are passed over. A link to
// a folder is followed once (a folder reached again, or a link up the tree, is not walked
// again), and a link that leads out of the folder is named on standard error with the number
// of files that come through it: shared assets may live elsewhere, but the author learns what
// the show takes from outside. Throws
// std::runtime_error naming a path that cannot be read or is not a regular file, and naming
// both files when two give the same entry.
std::vector<ShowFolderFile> ScanShowFolder(const std::string& folder,
                                           const std::vector<std::string>& leftOut = {});

// Whether a path names a show folder rather than a folder of a built show: a folder with a
// timeline.txt.
bool IsShowFolder(const std::string& path);

// The parts of a relative path of a show folder, which joins them by '/'.
std::vector<std::string> SplitRelative(std::string_view relative);

// Whether path is folder or lies below it; both absolute and normal.
bool IsWithinFolder(const std::filesystem::path& path, const std::filesystem::path& folder);
