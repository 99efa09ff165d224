#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/packer/pack_job.h"
#include "tools/script_text/source_map.h"
#include "tools/script_text/tempo.h"
#include "tools/show_build/scratch_folder.h"
#include "tools/show_build/show_folder.h"

// A show folder turned into what its archive holds: the compiled entries in memory, the files
// packed as they are, and the music that goes beside the archive.
struct CompiledEntry {
  std::string name;
  std::string source;  // the file it was made from
  std::vector<std::uint8_t> bytes;
  SourceMap lines;  // of the text forms: the line each record comes from
};

struct CompiledShow {
  std::vector<CompiledEntry> compiled;
  std::vector<ShowFolderFile> packed;
  std::vector<ShowFolderFile> music;
  std::optional<Tempo> tempo;  // of the timeline's tempo line

  // Every entry name of the archive, in byte order.
  std::vector<std::string> EntryNames() const;
  // The bytes of an entry (read from its file when it is packed as it is); false when the
  // archive has no such entry.
  bool Load(const std::string& name, std::vector<std::uint8_t>& bytes) const;
  // Where the byte at offset of a compiled entry was written ("FILE:LINE"); empty when that is
  // not known.
  std::string PlaceOf(const std::string& name, std::size_t offset) const;
};

// Compiles the timeline, the texture list and the scene descriptions of a show folder. A
// mistake throws std::runtime_error naming the file and the place in it.
CompiledShow CompileShow(const std::string& folder, const std::vector<std::string>& leftOut = {});

// The archive image of a compiled show, its entries in the byte order of their names. Compiled
// entries are dated by the files they come from (or by options.fixedTime).
std::vector<std::uint8_t> PackShow(const CompiledShow& show, const PackOptions& options,
                                   std::vector<PackedEntry>* report = nullptr,
                                   const PackProgress& progress = {});

// Builds the show folder into the archive at output and copies its music beside it, at the
// same relative places. Nothing is written unless the whole show compiles and packs; the
// archive is replaced last, and only once it is complete.
void BuildShow(const std::string& folder, const std::string& output, const PackOptions& options,
               std::vector<PackedEntry>* report = nullptr, const PackProgress& progress = {});

// A show folder built into a private temporary folder, demo.dat with its music beside it, for a
// program that plays it there; removed with the object. Throws the build's mistakes.
class ScratchBuild {
 public:
  explicit ScratchBuild(const std::string& showFolder);
  const std::string& folder() const { return folder_; }

 private:
  ScratchFolder scratch_;
  std::string folder_;
};
