/*
 * Creates a uniquely named temporary folder and deletes it with its contents.
 */
#include "tools/show_build/scratch_folder.h"

#include <stdlib.h>

#include <stdexcept>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "demo-show-XXXXXX").string();
  // mkdtemp replaces the X's in pattern itself, which then holds the real name.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder in " +
                             fs::temp_directory_path().string());
  }
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  // The error code form keeps the destructor from throwing.
  fs::remove_all(path_, error);
}
