// Builds arbitrary show folders: the input is the text forms and descriptions of one folder,
// each after a line "%%" (timeline.txt, textures.txt, gem.scene.json, model.obj, credits.txt,
// in that order; a file the input does not reach is absent). The folder is compiled and checked
// as demotool check does; a mistake must be thrown as a message, never crash or hang.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/show_check/show_check.h"

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 5> kFiles = {"timeline.txt", "textures.txt", "gem.scene.json",
                                               "model.obj", "credits.txt"};
constexpr std::string_view kSeparator = "\n%%\n";

// A folder of this process's own, removed at exit.
const fs::path& Folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "show-folder-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] { fs::remove_all(Folder()); });
    return fs::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  for (const char* name : kFiles) {
    const fs::path path = Folder() / name;
    if (at > input.size()) {
      fs::remove(path);
      continue;
    }
    const std::size_t end = std::min(input.find(kSeparator, at), input.size());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << input.substr(at, end - at);
    at = end + kSeparator.size();
  }
  try {
    const CheckReport report = CheckShow(*OpenShowContent(Folder().string()));
    CheckListingText(report);
  } catch (const std::runtime_error&) {
    // The folder's mistakes, named with their file and place.
  }
  return 0;
}
