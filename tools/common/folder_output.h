#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Files a tool writes inside its output folder, where no symbolic link on the way is followed:
// each folder is opened from the one above it without following a link, and a file is written
// under a temporary name in its folder and renamed over whatever holds its name, so a link
// planted there is replaced, never written through. Failures throw std::runtime_error naming
// the path as shown and the system's reason.

// An open file descriptor, closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept;
  ~Descriptor();
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

// Opens (making it when missing) the folder part below the open folder parent.
int OpenFolder(int parent, const std::string& part, const std::string& shownPath);

// A file of the open folder, written under a temporary name and put in place by Commit only;
// destroyed before that, it leaves nothing.
class FileInFolder {
 public:
  FileInFolder(int folder, std::string name, std::string shownPath);
  FileInFolder(const FileInFolder&) = delete;
  FileInFolder& operator=(const FileInFolder&) = delete;
  ~FileInFolder();

  int descriptor() const { return descriptor_; }
  void Commit();

 private:
  int folder_;
  std::string name_;
  std::string shown_;
  std::string temporary_;
  int descriptor_ = -1;
  bool committed_ = false;
};

// Writes the file of the relative path parts below folder (which is made when missing, and may
// itself be a link the user named), making the folders on the way.
void WriteBelowFolder(const std::string& folder, const std::vector<std::string>& parts,
                      std::span<const std::uint8_t> bytes);
