#include "tools/packer/pack_job.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "archive/crc32.h"
#include "tools/common/archive_writer.h"
#include "tools/common/file_io.h"
#include "tools/packer/method20_compressor.h"

namespace fs = std::filesystem;

namespace {

// The dictionary-size field of a file header (flag bits 0x00E0): 0x80 announces the 1 MiB
// window the method uses. Readers that size their window by it need it.
constexpr std::uint16_t kWindowFlags = 0x0080;
constexpr std::uint8_t kMethodBase = 0x30;  // compressed entries carry 0x30 + level
// The decoder counts an entry's bytes in a signed 32-bit number; archive positions are 32-bit.
constexpr std::uint64_t kMaxEntryBytes = 0x7FFFFFFF;
constexpr std::uint64_t kMaxArchiveBytes = 0xFFFFFFFF;

constexpr std::uint8_t kHostWindows = 2;
constexpr std::uint32_t kDosPlainFile = 0x20;  // the archive bit
constexpr std::uint32_t kUnixRegularFile = 0100000;

// 0755 for a file its owner may run, 0644 otherwise, as git keeps modes: the same sources give
// the same archive whatever the umask of the checkout, and an extractor that honours set-id or
// sticky bits never gets them from a demo's archive.
PackInput Described(const std::string& path, std::string name, char separator,
                    fs::perms permissions) {
  if (separator == '\\') return {path, std::move(name), kHostWindows, kDosPlainFile};
  const bool runnable = (permissions & fs::perms::owner_exec) != fs::perms::none;
  return {path, std::move(name), archive_format::kHostUnix,
          kUnixRegularFile | (runnable ? 0755u : 0644u)};
}

// Without a trailing separator: "show/" and "." name their directories as "show" and its
// parent's child do, so that a walk does not take them for links up the tree.
fs::path Absolute(const std::string& path) {
  fs::path absolute = fs::absolute(fs::path(path)).lexically_normal();
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
  return absolute;
}

std::string NameOf(const fs::path& file, const fs::path& root, char separator,
                   const std::string& shown) {
  const fs::path relative = file.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") {
    throw std::runtime_error(shown + " is not inside " + root.string());
  }
  std::string name;
  for (const fs::path& part : relative) {
    if (part == ".") continue;
    if (!name.empty()) name += separator;
    name += part.string();
  }
  return name;
}

// Whether path lies in folder or is folder itself.
bool IsWithin(const fs::path& path, const fs::path& folder) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first ==
         folder.end();
}

// A walk over the given paths. A link to a directory above it is not followed, and a directory
// reached a second time (through another link) is passed over, so the walk always ends.
class Walk {
 public:
  Walk(const fs::path& root, char separator) : root_(root), separator_(separator) {}

  void Visit(const fs::path& path, const std::string& shown);
  std::vector<PackInput>& inputs() { return inputs_; }

 private:
  fs::path root_;
  char separator_;
  std::set<fs::path> directories_;
  std::vector<PackInput> inputs_;
};

void Walk::Visit(const fs::path& path, const std::string& shown) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status)) {
    throw std::runtime_error(shown + ": " + SystemReason(error ? error.value() : ENOENT));
  }
  if (fs::is_regular_file(status)) {
    inputs_.push_back(
        Described(shown, NameOf(path, root_, separator_, shown), separator_, status.permissions()));
    return;
  }
  if (!fs::is_directory(status)) {
    throw std::runtime_error(shown + " is neither a file nor a directory");
  }
  const fs::path real = fs::canonical(path, error);
  if (IsWithin(fs::canonical(path.parent_path(), error), real)) return;  // a link up the tree
  if (!directories_.insert(real).second) return;
  std::vector<std::string> children;
  fs::directory_iterator it(path, error);
  if (error) throw std::runtime_error("cannot read directory " + shown + ": " + error.message());
  for (const fs::directory_entry& entry : it) children.push_back(entry.path().filename().string());
  std::sort(children.begin(), children.end());
  for (const std::string& child : children) {
    Visit(path / child, (fs::path(shown) / child).string());
  }
}

std::int64_t ModificationTime(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  }
  return info.st_mtime;
}

}  // namespace

std::vector<PackInput> CollectInputs(const std::vector<std::string>& paths, const std::string& root,
                                     char separator) {
  Walk walk(Absolute(root), separator);
  for (const std::string& path : paths) walk.Visit(Absolute(path), path);
  std::vector<PackInput> inputs = std::move(walk.inputs());
  std::set<std::string> seen;
  std::erase_if(inputs, [&](const PackInput& input) { return !seen.insert(input.name).second; });
  return inputs;
}

std::vector<std::uint8_t> PackArchive(const std::vector<PackInput>& inputs,
                                      const PackOptions& options, std::vector<PackedEntry>* report,
                                      const PackProgress& progress) {
  std::uint64_t total = 0;
  for (const PackInput& input : inputs) {
    std::error_code error;
    const auto size = fs::file_size(input.path, error);
    if (!error) total += size;
  }
  const Method20Compressor compressor(options.level);
  ArchiveWriter archive(options.scramble);
  std::uint64_t done = 0;
  for (const PackInput& input : inputs) {
    std::error_code error;
    if (fs::file_size(input.path, error) > kMaxEntryBytes && !error) {
      throw std::runtime_error(input.path + " is too large: the player reads files below 2 GiB");
    }
    std::vector<std::uint8_t> bytes = ReadWholeFile(input.path);
    if (bytes.size() > kMaxEntryBytes) {
      throw std::runtime_error(input.path + " is too large: the player reads files below 2 GiB");
    }
    FileBlock block;
    block.name = input.name;
    block.unpackedSize = static_cast<std::uint32_t>(bytes.size());
    block.fileCrc = Crc32(bytes.data(), bytes.size());
    block.dosDateTime =
        DosDateTime(options.fixedTime ? *options.fixedTime : ModificationTime(input.path));
    block.flags = kWindowFlags;
    block.hostSystem = input.hostSystem;
    block.attributes = input.attributes;
    if (!options.store) {
      std::vector<std::uint8_t> packed = compressor.Compress(bytes, nullptr, [&](double share) {
        if (progress) progress(done + static_cast<std::uint64_t>(share * bytes.size()), total);
      });
      if (packed.size() < bytes.size()) {
        block.data = std::move(packed);
        block.method = static_cast<std::uint8_t>(kMethodBase + options.level);
      }
    }
    if (block.method == archive_format::kMethodStored) block.data = std::move(bytes);
    if (report != nullptr) {
      report->push_back({block.name, block.unpackedSize,
                         static_cast<std::uint32_t>(block.data.size()),
                         block.method == archive_format::kMethodStored});
    }
    done += block.unpackedSize;
    if (progress) progress(done, total);
    archive.Add(block);
  }
  std::vector<std::uint8_t> image = archive.Bytes();
  if (image.size() > kMaxArchiveBytes) throw std::runtime_error("the archive would reach 4 GiB");
  return image;
}
