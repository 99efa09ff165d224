/*
 * Builds a show folder into one archive with the music beside it. CompileShow sorts the scanned
 * files into compiled entries, packed files and music; PackShow puts the compiled bytes into
 * scratch files and hands them to PackArchive together with the packed ones; BuildShow runs both,
 * then writes the music and last the archive. A CompiledShow can also be read by entry name
 * without an archive.
 */
#include "tools/show_build/show_build.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "tools/common/file_io.h"
#include "tools/common/folder_file.h"
#include "tools/scene_builder/scene_description.h"
#include "tools/script_text/script_compiler.h"
#include "tools/script_text/texture_list_text.h"
#include "tools/show_build/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Only the timeline is given tempo to fill. A scene description marks no lines, so PlaceOf is
// empty for it.
std::vector<std::uint8_t> Compile(const ShowFolderFile& file, SourceMap& lines,
                                  std::optional<Tempo>& tempo) {
  const auto text = [&file] {
    const auto bytes = ReadWholeFile(file.path);
    return std::string(bytes.begin(), bytes.end());
  };
  switch (file.kind) {
    case ShowFileKind::kTimeline:
      return CompileScript(text(), file.path, &lines, &tempo);
    case ShowFileKind::kTextureList:
      return CompileTextureList(text(), file.path, &lines);
    case ShowFileKind::kSceneDescription:
      return ReadSceneDescription(file.path).Bytes();
    default:
      throw std::logic_error(file.path + " is not compiled");
  }
}

// Where a music file of the show goes beside the archive.
// The folder an output path lies in, as given.
std::string OutputFolderOf(const std::string& output) {
  const fs::path parent = fs::path(output).parent_path();
  // A bare file name has no parent path; its folder is the current one.
  return parent.empty() ? "." : parent.string();
}

fs::path MusicDestination(const std::string& output, const ShowFolderFile& music) {
  return fs::absolute(output).parent_path() / music.relative;
}

}  // namespace

std::vector<std::string> CompiledShow::EntryNames() const {
  std::vector<std::string> names;
  for (const CompiledEntry& entry : compiled) names.push_back(entry.name);
  for (const ShowFolderFile& file : packed) names.push_back(file.entry);
  std::sort(names.begin(), names.end());
  return names;
}

// Compiled entries come from memory and win over a packed file of the same name. A packed file is
// read from disk on each call, so it must still be there.
bool CompiledShow::Load(const std::string& name, std::vector<std::uint8_t>& bytes) const {
  for (const CompiledEntry& entry : compiled) {
    if (entry.name == name) {
      bytes = entry.bytes;
      return true;
    }
  }
  for (const ShowFolderFile& file : packed) {
    if (file.entry == name) {
      bytes = ReadWholeFile(file.path);
      return true;
    }
  }
  return false;
}

std::string CompiledShow::PlaceOf(const std::string& name, std::size_t offset) const {
  for (const CompiledEntry& entry : compiled) {
    if (entry.name == name) return entry.lines.PlaceOf(offset);
  }
  return {};
}

CompiledShow CompileShow(const std::string& folder, const std::vector<std::string>& leftOut) {
  CompiledShow show;
  for (ShowFolderFile& file : ScanShowFolder(folder, leftOut)) {
    switch (file.kind) {
      case ShowFileKind::kTimeline:
      case ShowFileKind::kTextureList:
      case ShowFileKind::kSceneDescription:
        // The entry is added first so that Compile can fill its line map in place; nothing else is
        // added meanwhile, so the reference stays valid.
        show.compiled.push_back({file.entry, file.path, {}, {}});
        show.compiled.back().bytes = Compile(file, show.compiled.back().lines, show.tempo);
        break;
      case ShowFileKind::kMusic:
        show.music.push_back(std::move(file));
        break;
      case ShowFileKind::kPacked:
        show.packed.push_back(std::move(file));
        break;
      case ShowFileKind::kModel:
        break;
    }
  }
  // A ready demo.script among the packed files serves as well as a compiled timeline.
  if (std::none_of(show.compiled.begin(), show.compiled.end(),
                   [](const CompiledEntry& entry) { return entry.name == "demo.script"; }) &&
      std::none_of(show.packed.begin(), show.packed.end(),
                   [](const ShowFolderFile& file) { return file.entry == "demo.script"; })) {
    throw std::runtime_error(folder + " has no timeline.txt");
  }
  return show;
}

std::vector<std::uint8_t> PackShow(const CompiledShow& show, const PackOptions& options,
                                   std::vector<PackedEntry>* report, const PackProgress& progress) {
  // Must outlive the PackArchive call, whose inputs name files in this folder.
  const ScratchFolder scratch;
  std::vector<PackInput> inputs;
  for (std::size_t i = 0; i < show.compiled.size(); ++i) {
    const CompiledEntry& entry = show.compiled[i];
    // Numbered files spare the entry names from having to be valid file names.
    const std::string path = (scratch.path() / std::to_string(i)).string();
    WriteFileAtomically(path, entry.bytes);
    // The scratch file takes the source's modification time, so that the time of the build does
    // not show in it.
    fs::last_write_time(path, fs::last_write_time(entry.source));
    inputs.push_back({path, entry.name});
  }
  for (const ShowFolderFile& file : show.packed) inputs.push_back({file.path, file.entry});
  std::sort(inputs.begin(), inputs.end(),
            [](const PackInput& a, const PackInput& b) { return a.name < b.name; });
  return PackArchive(inputs, options, report, progress);
}

void BuildShow(const std::string& folder, const std::string& output, const PackOptions& options,
               std::vector<PackedEntry>* report, const PackProgress& progress) {
  // The archive, and a folder of the output that lies inside the show (the music copied there),
  // are the build's own.
  std::vector<std::string> leftOut{output};
  std::error_code error;
  // Both paths are resolved alike, links included, before they are compared; weakly_canonical also
  // accepts an output folder that does not exist yet.
  const fs::path outputFolder = fs::weakly_canonical(fs::absolute(output).parent_path());
  const fs::path showFolder = fs::weakly_canonical(fs::absolute(folder));
  // When the output lies directly in the show folder, only the archive itself is left out, as
  // leaving out its folder would drop the whole show.
  if (outputFolder != showFolder && IsWithinFolder(outputFolder, showFolder)) {
    leftOut.push_back(outputFolder.string());
  }
  const CompiledShow show = CompileShow(folder, leftOut);
  // Compiling and packing finish before the output folder is touched, so a mistake in the show
  // leaves an earlier build as it was.
  const std::vector<std::uint8_t> archive = PackShow(show, options, report, progress);
  for (const ShowFolderFile& music : show.music) {
    const fs::path destination = MusicDestination(output, music);
    // Music already in place (a build into the show folder) stays, links of the author's
    // included; a link planted at its place is replaced, never written through.
    const bool itself =
        fs::absolute(music.path).lexically_normal() == destination.lexically_normal();
    // The calls that take error do not throw: a destination that does not exist yet gives false
    // and is copied.
    if (itself ||
        (!fs::is_symlink(destination, error) && fs::equivalent(destination, music.path, error))) {
      continue;
    }
    WriteBelowFolder(OutputFolderOf(output), SplitRelative(music.relative),
                     ReadWholeFile(music.path));
  }
  // Without music to copy, the output folder may not have been made yet.
  fs::create_directories(outputFolder, error);
  WriteFileAtomically(output, archive);
}

ScratchBuild::ScratchBuild(const std::string& showFolder) {
  PackOptions options;
  options.store = true;  // a build to play at once: packing would only cost time
  BuildShow(showFolder, (scratch_.path() / "demo.dat").string(), options);
  // The folder holds demo.dat with the music beside it.
  folder_ = scratch_.path().string();
}
