#pragma once

#include <string>

// A file written under a temporary name beside its path and renamed to that path only once it
// is complete, so that a failure leaves neither a half-written file nor a damaged earlier one.
// The temporary name keeps the path's extension ("show.mp4" is made as
// "show.partial-XXXXXX.mp4"), for writers that choose their format by it.
class PendingFile {
 public:
  // Creates the temporary file; throws std::runtime_error naming the path when it cannot.
  explicit PendingFile(std::string path);
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~PendingFile();

  const std::string& path() const { return path_; }
  const std::string& temporary() const { return temporary_; }
  // Renames the temporary file to the path; throws std::runtime_error naming it when it cannot.
  void Commit();

 private:
  std::string path_;
  std::string temporary_;
  bool committed_ = false;
};
