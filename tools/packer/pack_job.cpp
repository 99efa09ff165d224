#include "tools/packer/pack_job.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>

#include "archive/crc32.h"
#include "tools/common/archive_writer.h"
#include "tools/common/file_io.h"
#include "tools/packer/method20_compressor.h"
#include "tools/packer/work_pool.h"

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

namespace {

// One entry on its way into the archive: its pieces are planned by any thread, and written in
// order by whichever thread finds the next one due planned.
class EntryWork {
 public:
  EntryWork(std::vector<std::uint8_t> bytes, FileBlock block, const Method20Compressor* compressor)
      : bytes_(std::move(bytes)), block_(std::move(block)), compressor_(compressor) {
    if (compressor_ != nullptr) {
      pieces_ = Method20Compressor::Pieces(bytes_.size());
      plans_.resize(pieces_.size());
    }
  }

  std::size_t size() const { return bytes_.size(); }
  std::size_t pieceCount() const { return pieces_.size(); }
  std::uint32_t PieceBytes(std::size_t i) const { return pieces_[i].end - pieces_[i].begin; }

  void Checksum() { block_.fileCrc = Crc32(bytes_.data(), bytes_.size()); }

  void PlanPiece(std::size_t i) {
    Method20Compressor::PiecePlan plan = compressor_->Plan(bytes_, pieces_[i]);
    std::unique_lock lock(mutex_);
    plans_[i] = std::move(plan);
    if (writing_) return;  // the thread writing takes it up when it is due
    writing_ = true;
    while (written_ < pieces_.size() && plans_[written_]) {
      const Method20Compressor::PiecePlan due = std::move(*plans_[written_]);
      plans_[written_].reset();
      lock.unlock();
      if (!writer_) writer_.emplace(bytes_, compressor_->level());
      writer_->Add(due, written_ + 1 == pieces_.size());
      lock.lock();
      ++written_;
    }
    writing_ = false;
    if (written_ == pieces_.size() && writer_) {
      packed_ = writer_->Finish();
      writer_.reset();
    }
  }

  // What the entry takes in the archive, header included, once its pieces are written.
  std::size_t ArchiveBytes() const {
    return archive_format::kBlockFixedSize + block_.name.size() + DataBytes();
  }

  // The entry's block, compressed when that made it smaller.
  FileBlock Finished(int level) {
    if (DataBytes() < bytes_.size()) {
      block_.data = std::move(packed_);
      block_.method = static_cast<std::uint8_t>(kMethodBase + level);
    } else {
      block_.data = std::move(bytes_);
    }
    return std::move(block_);
  }

 private:
  std::size_t DataBytes() const {
    return pieces_.empty() ? bytes_.size() : std::min(packed_.size(), bytes_.size());
  }

  std::vector<std::uint8_t> bytes_;
  FileBlock block_;
  const Method20Compressor* compressor_;  // none when storing
  std::vector<Method20Compressor::Piece> pieces_;
  std::mutex mutex_;
  std::vector<std::optional<Method20Compressor::PiecePlan>> plans_;
  std::size_t written_ = 0;
  bool writing_ = false;
  std::optional<Method20Compressor::EntryWriter> writer_;
  std::vector<std::uint8_t> packed_;
};

std::unique_ptr<EntryWork> ReadEntry(const PackInput& input, const PackOptions& options,
                                     const Method20Compressor* compressor) {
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
  block.dosDateTime =
      DosDateTime(options.fixedTime ? *options.fixedTime : ModificationTime(input.path));
  block.flags = kWindowFlags;
  block.hostSystem = input.hostSystem;
  block.attributes = input.attributes;
  return std::make_unique<EntryWork>(std::move(bytes), std::move(block), compressor);
}

}  // namespace

std::vector<std::uint8_t> PackArchive(const std::vector<PackInput>& inputs,
                                      const PackOptions& options, std::vector<PackedEntry>* report,
                                      const PackProgress& progress) {
  const Method20Compressor compressor(options.level);
  // Every entry is read before the work starts, side by side, so that an input that cannot be
  // read is told before any time goes into packing, and always the first such one.
  std::vector<std::unique_ptr<EntryWork>> entries(inputs.size());
  std::vector<std::exception_ptr> failures(inputs.size());
  RunInParallel(inputs.size(), options.threads, [&](std::size_t i) {
    try {
      entries[i] = ReadEntry(inputs[i], options, options.store ? nullptr : &compressor);
    } catch (const std::exception&) {
      failures[i] = std::current_exception();
    }
  });
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (failures[i]) std::rethrow_exception(failures[i]);
    total += entries[i]->size();
  }

  // Each entry's pieces, then its checksum, as tasks. An entry's pieces are written one after
  // the other, by one thread at a time: the entries of most pieces go first, so that their
  // writing overlaps with the others' parsing instead of trailing behind it.
  struct Task {
    EntryWork* entry;
    std::size_t piece;  // kChecksum for the checksum
  };
  constexpr std::size_t kChecksum = ~std::size_t{0};
  std::vector<EntryWork*> order;
  for (const auto& entry : entries) order.push_back(entry.get());
  std::stable_sort(order.begin(), order.end(), [](const EntryWork* a, const EntryWork* b) {
    return a->pieceCount() > b->pieceCount();
  });
  std::vector<Task> tasks;
  for (EntryWork* entry : order) {
    for (std::size_t i = 0; i < entry->pieceCount(); ++i) tasks.push_back({entry, i});
    tasks.push_back({entry, kChecksum});
  }
  std::mutex progressMutex;
  std::uint64_t done = 0;
  RunInParallel(tasks.size(), options.threads, [&](std::size_t i) {
    const Task& task = tasks[i];
    std::uint64_t bytes = 0;  // the progress the task makes: a stored entry's at its checksum
    if (task.piece == kChecksum) {
      task.entry->Checksum();
      if (task.entry->pieceCount() == 0) bytes = task.entry->size();
    } else {
      task.entry->PlanPiece(task.piece);
      bytes = task.entry->PieceBytes(task.piece);
    }
    const std::lock_guard lock(progressMutex);
    done += bytes;
    if (progress) progress(done, total);
  });

  ArchiveWriter archive(options.scramble);
  std::size_t room = 0;
  for (const auto& entry : entries) room += entry->ArchiveBytes();
  archive.Reserve(room);
  for (const auto& entry : entries) {
    const FileBlock block = entry->Finished(options.level);
    if (report != nullptr) {
      report->push_back({block.name, block.unpackedSize,
                         static_cast<std::uint32_t>(block.data.size()),
                         block.method == archive_format::kMethodStored});
    }
    archive.Add(block);
  }
  if (progress) progress(total, total);
  std::vector<std::uint8_t> image = archive.TakeBytes();
  if (image.size() > kMaxArchiveBytes) throw std::runtime_error("the archive would reach 4 GiB");
  return image;
}
