/*
 * Writes single files below a folder and, with them, a small show whose files name each other by
 * relative path. The names in the timeline, the texture list and the scene must stay in step with
 * the files written.
 */
#include "support/show_folder.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/test_files.h"

std::string WriteShowText(const std::string& folder, const std::string& relative,
                          std::string_view text) {
  const std::filesystem::path path = std::filesystem::path(folder) / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return path.string();
}

void WriteSmallShow(const std::string& folder) {
  // The two pictures follow each other: red starts at 0 and green at 2000, each with 2000 as its
  // last number. The scene is named box.scene here, while its source file is box.scene.json.
  WriteShowText(folder, "timeline.txt",
                "# a small show\n"
                "0     music   0 \"theme.ogg\"\n"
                "0     effect  \"Image\" 0 1 0 \"pictures/red.bmp\" 2000\n"
                "2000  effect  \"Image\" 2000 1 0 \"pictures/green.bmp\" 2000\n"
                "0     effect  \"Scene\" 0 6 0 \"box.scene\" 0.0 0.5 0.0\n"
                "0     effect  \"Scroll\" 0 7 0 \"credits.txt\" 80 0\n");
  WriteShowText(folder, "textures.txt",
                "pictures/red.bmp    0  0  0  0\n"
                "pictures/green.bmp  1  0  0  0\n");
  WriteShowText(
      folder, "box.scene.json",
      R"({"duration": 1, "objects": [{"type": "mesh", "mesh": {"obj": "models/tri.obj"}}]})");
  WriteShowText(folder, "models/tri.obj", "v 0 0 0\nv 2 0 0\nv 0 2 0\nf 1 2 3\n");
  WriteShowText(folder, "credits.txt", "Made\r\nby us\r\n");
  for (const auto& [name, color] : {std::pair{"red", 0xFF0000u}, std::pair{"green", 0x00FF00u}}) {
    // The colour is captured by value and ignores the coordinates, giving a plain 64 × 64 picture.
    const auto bmp = Bmp24(64, 64, [color](int, int) { return color; });
    WriteShowText(folder, std::string("pictures/") + name + ".bmp",
                  std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size()));
  }
  // These bytes are no audio, so the file serves tests that carry the music along, not ones that
  // play it.
  WriteShowText(folder, "theme.ogg", "not really music");
  WriteShowText(folder, ".notes", "left out");
  WriteShowText(folder, "timeline.txt~", "left out");
}
