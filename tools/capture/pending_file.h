#pragma once

#include <string>

#include "tools/common/output_file.h"

// A file written by another program under a temporary name beside its path and renamed to that
// path only once it is complete, so that a failure leaves neither a half-written file nor a
// damaged earlier one. Links are followed and a replaced file keeps its permissions, as with
// OutputFile; anything but a regular file or a new one is refused.
// The temporary name keeps the path's extension ("show.mp4" is made as
// "show.partial-XXXXXX.mp4"), for writers that choose their format by it.
class PendingFile {
 public:
  // Creates the temporary file; throws std::runtime_error naming the path when it cannot.
  explicit PendingFile(const std::string& path);
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~PendingFile();

  const std::string& path() const { return target_.path; }
  const std::string& temporary() const { return temporary_; }
  // Renames the temporary file to the path; throws std::runtime_error naming it when it cannot.
  void Commit();

 private:
  OutputTarget target_;
  std::string temporary_;
  bool committed_ = false;
};
