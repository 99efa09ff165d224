#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/script_text/tempo.h"

// What a show holds, read the same way from a built archive or from a show folder compiled in
// memory: the files inside the archive, and the folder where the player looks for music.
class ShowContent {
 public:
  virtual ~ShowContent() = default;
  // False when the archive has no entry of that name.
  virtual bool Load(std::string_view name, std::vector<std::uint8_t>& bytes) const = 0;
  virtual bool Has(std::string_view name) const = 0;
  // The bytes an entry holds (as an archive's directory claims them), none when it is absent.
  virtual std::optional<std::uint64_t> Size(std::string_view name) const = 0;
  // Why the player would not find a music file the script names beside the archive; empty
  // when it would.
  virtual std::string MusicProblem(std::string_view file) const = 0;
  // Where the author wrote the byte at offset of an entry, "FILE:LINE", for a show folder's
  // text forms; empty when it is not known (a built archive).
  virtual std::string PlaceOf(std::string_view, std::size_t) const { return {}; }
  // Each entry of a built archive whose data does not decode whole or to its CRC-32, with what
  // is wrong, as demotool test finds them; none for a show folder.
  struct Damage {
    std::string entry;
    std::string what;
  };
  virtual std::vector<Damage> DamagedEntries() const { return {}; }
  // The beat grid of a show folder's timeline; none without a tempo line or for an archive.
  virtual std::optional<Tempo> BeatGrid() const { return std::nullopt; }
};

// A show folder (compiled in memory, its mistakes thrown with file and place), a folder that
// holds a built demo.dat, or an archive file with its music beside it. Throws
// std::runtime_error naming the path when it is none of these or cannot be read.
std::unique_ptr<ShowContent> OpenShowContent(const std::string& path);
