/*
 * Answers one set of questions about a show from either of two sources. OpenShowContent picks the
 * source from the path, and the caller then works only through the ShowContent interface. An
 * archive is opened once and queried through its directory, while a show folder is compiled in the
 * constructor, so its mistakes surface before any query. Both keep the folder beside which music
 * is looked for.
 */
#include "tools/show_check/show_content.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "archive/archive.h"
#include "tools/show_build/show_build.h"

namespace fs = std::filesystem;

namespace {

class ArchiveContent final : public ShowContent {
 public:
  // For a bare "demo.dat" the parent path is empty, so music is then looked for relative to the
  // working directory.
  explicit ArchiveContent(const std::string& path)
      : archive_(Archive::Open(path)), folder_(fs::path(path).parent_path()) {}

  bool Load(std::string_view name, std::vector<std::uint8_t>& bytes) const override {
    return archive_->Load(name, bytes);
  }
  bool Has(std::string_view name) const override { return archive_->Find(name).has_value(); }
  std::optional<std::uint64_t> Size(std::string_view name) const override {
    const auto entry = archive_->Find(name);
    if (!entry) return std::nullopt;
    return entry->unpackedSize;
  }
  std::vector<Damage> DamagedEntries() const override {
    // Takes the decoded bytes and lets them go; the archive counts them and keeps their CRC-32.
    struct Discarding : ByteSink {
      void Write(const std::uint8_t*, std::size_t) override {}
    };
    std::vector<Damage> damaged;
    for (const auto& [name, entry] : archive_->directory()) {
      Discarding sink;
      // Decodes the whole entry just to test it, so the cost grows with the unpacked size of the
      // archive. An empty text means the entry is sound.
      const std::string what = archive_->Extract(entry, sink).Damage(entry);
      if (!what.empty()) damaged.push_back({name, what});
    }
    return damaged;
  }
  std::string MusicProblem(std::string_view file) const override {
    const fs::path path = folder_ / std::string(file);
    std::error_code error;
    // With an error code, a failed lookup counts as not a regular file instead of throwing.
    if (fs::is_regular_file(path, error) && ::access(path.c_str(), R_OK) == 0) return {};
    return path.string() + " cannot be read";
  }

 private:
  std::unique_ptr<Archive> archive_;
  fs::path folder_;
};

class FolderContent final : public ShowContent {
 public:
  explicit FolderContent(const std::string& folder)
      : show_(CompileShow(folder)), folder_(folder), names_(show_.EntryNames()) {}

  bool Load(std::string_view name, std::vector<std::uint8_t>& bytes) const override {
    return show_.Load(std::string(name), bytes);
  }
  bool Has(std::string_view name) const override {
    // The binary search needs names_ in ascending order; an unsorted list would make present
    // entries seem absent.
    return std::binary_search(names_.begin(), names_.end(), name);
  }
  std::optional<std::uint64_t> Size(std::string_view name) const override {
    std::vector<std::uint8_t> bytes;
    if (!Load(name, bytes)) return std::nullopt;
    return bytes.size();
  }
  std::optional<Tempo> BeatGrid() const override { return show_.tempo; }
  std::string PlaceOf(std::string_view name, std::size_t offset) const override {
    return show_.PlaceOf(std::string(name), offset);
  }
  // The build copies the folder's music beside the archive at the same places.
  std::string MusicProblem(std::string_view file) const override {
    for (const ShowFolderFile& music : show_.music) {
      if (music.relative == file) return {};
    }
    // Reached only when the file is not among the show's music, to tell a packed file from one
    // that is missing.
    if (Has(file)) {
      return std::string(file) +
             " is packed into the archive, not put beside it: music files end in .ogg, .wav, "
             ".flac or .mp3";
    }
    return (folder_ / std::string(file)).string() + " does not exist";
  }

 private:
  // Must stay declared before names_, which the constructor fills from it: members are initialized
  // in declaration order.
  CompiledShow show_;
  fs::path folder_;
  std::vector<std::string> names_;
};

}  // namespace

std::unique_ptr<ShowContent> OpenShowContent(const std::string& path) {
  // Tested before the plain directory case, since a show folder would otherwise be searched for a
  // demo.dat.
  if (IsShowFolder(path)) return std::make_unique<FolderContent>(path);
  std::error_code error;
  if (fs::is_directory(path, error)) {
    return std::make_unique<ArchiveContent>((fs::path(path) / "demo.dat").string());
  }
  return std::make_unique<ArchiveContent>(path);
}
