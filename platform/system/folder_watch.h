#pragma once

#include <memory>
#include <string>

// Tells when anything below a folder changes: a file written, made, removed or renamed, in the
// folder or in any folder below it (folders made later included). The folder itself removed or
// moved away is a change, and so is a folder of its name made again, which is then watched as
// the first was. Polled, never blocking.
class FolderWatch {
 public:
  virtual ~FolderWatch() = default;

  // Null when the folder cannot be watched; the reason is in the text of error.
  static std::unique_ptr<FolderWatch> Create(const std::string& folder, std::string& error);

  // Whether anything changed since the last call.
  virtual bool Changed() = 0;
};
