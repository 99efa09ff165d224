#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// An open file descriptor, closed with its owner.
class OpenDescriptor {
 public:
  explicit OpenDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
  OpenDescriptor(OpenDescriptor&& other) noexcept;
  OpenDescriptor(const OpenDescriptor&) = delete;
  OpenDescriptor& operator=(OpenDescriptor&& other) noexcept;
  ~OpenDescriptor();
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

// Opens a folder an output goes into, making it (and the folders above it) when missing;
// throws std::runtime_error naming it. The folder itself may be reached through links.
OpenDescriptor OpenOutputFolder(const std::string& path);

// Opens (making it when missing) the folder part below the open folder parent, never through a
// symbolic link; the caller owns the descriptor. Throws std::runtime_error naming shownPath.
int OpenFolder(int parent, const std::string& part, const std::string& shownPath);

// A file of an output folder (given as an open descriptor, so that no symbolic link on the way
// is followed), kept only when it is complete. A new file is created under its own name,
// exclusively; where the name is taken (a file, or a planted link) the file is written under a
// temporary name and renamed to its name when complete, which replaces the link instead of
// writing through it and leaves what it replaces whole until then. Nothing outside the folder is
// ever written; a failure leaves nothing behind.
class FolderFile {
 public:
  // shownPath names the file in messages. Throws std::runtime_error ("PATH: cannot create: ...").
  FolderFile(int folder, std::string name, std::string shownPath);
  FolderFile(const FolderFile&) = delete;
  FolderFile& operator=(const FolderFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~FolderFile();

  int descriptor() const { return descriptor_; }
  // Closes the file and puts it in place; throws std::runtime_error ("PATH: cannot write: ...").
  void Commit();

 private:
  int folder_;
  std::string name_;
  std::string shown_;
  std::string temporary_;  // empty when the file is new
  int descriptor_ = -1;
  bool committed_ = false;
};

// Writes the file of the relative path parts below folder (which is made when missing, and may
// itself be a link the user named), making the folders on the way, as a FolderFile.
void WriteBelowFolder(const std::string& folder, const std::vector<std::string>& parts,
                      std::span<const std::uint8_t> bytes);
