// The texture load as the player does it, through the loading bar on a window whose presents
// wait for a 60 Hz retrace (as on a display), against decoding the same pictures alone on one
// core, in the same run: a list of 1000 pictures the archive lacks, and one of 400 pictures of
// the bundled show (its PNG, JPEG and BMP files in turn, stored). Run under a virtual display:
//   xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 build/bench/texture_load_bench build/show/demo.dat
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/crc32.h"
#include "platform/d3dx/texture_image.h"
#include "script/param.h"
#include "stage/display.h"
#include "stage/render_targets.h"
#include "textures/texture_library.h"
#include "textures/texture_list.h"
#include "textures/texture_load_screen.h"
#include "tools/common/archive_writer.h"
#include "tools/script_text/texture_list_text.h"

namespace {

using Seconds = std::chrono::duration<double>;

FileBlock Stored(const std::string& name, const ByteBuffer& bytes) {
  FileBlock block;
  block.name = name;
  block.data.assign(bytes.begin(), bytes.end());
  block.unpackedSize = static_cast<std::uint32_t>(bytes.size());
  block.fileCrc = Crc32(bytes.data(), bytes.size());
  return block;
}

UINT PowerOfTwo(UINT value) {
  UINT power = 1;
  while (power < value) power <<= 1;
  return power;
}

// What loading a picture costs without a device: reading it, decoding it, its levels.
double DecodeAlone(Archive& archive) {
  const auto start = std::chrono::steady_clock::now();
  ByteBuffer script;
  archive.Load("textures.script", script);
  for (const TextureRecord& record : ReadTextureList(script).records) {
    ByteBuffer bytes;
    if (!archive.Load(UpToFirstZero(record.name), bytes)) continue;
    const auto image = DecodeImageFile(bytes.data(), static_cast<UINT>(bytes.size()));
    if (!image) continue;
    TexelImage level =
        PlaceImage(*image, PowerOfTwo(image->width), PowerOfTwo(image->height), record.colorKey);
    while (level.width > 1 || level.height > 1) level = HalveImage(level);
  }
  return Seconds(std::chrono::steady_clock::now() - start).count();
}

double Load(Display& display, Archive& archive) {
  RenderTargets targets(display);
  targets.Init(true);
  TextureLibrary library;
  const auto start = std::chrono::steady_clock::now();
  LoadTextures(display, targets, library, archive);
  const double took = Seconds(std::chrono::steady_clock::now() - start).count();
  library.Shutdown();
  targets.Shutdown();
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: texture_load_bench SHOW/demo.dat\n");
    return 1;
  }
  const auto show = Archive::Open(argv[1]);
  const std::vector<std::string> pictures = {"emblem.png", "plasma.jpg", "horizon.png",
                                             "flare.bmp"};
  Display display;
  if (!display.InitWindowed(640, 360, "texture load")) return 1;
  char path[] = "/tmp/texture_load_bench.XXXXXX";
  const int descriptor = ::mkstemp(path);
  if (descriptor < 0) return 1;
  ::close(descriptor);

  struct Case {
    const char* name;
    int count;
    bool packed;
  };
  for (const Case c : {Case{"1000 missing pictures", 1000, false},
                       Case{"400 pictures of the bundled show", 400, true}}) {
    std::string list;
    for (int i = 0; i < c.count; ++i) list += pictures[i % pictures.size()] + " 0 0 0\n";
    ArchiveWriter writer(false);
    writer.Add(Stored("textures.script", CompileTextureList(list, "textures.txt")));
    if (c.packed) {
      for (const std::string& name : pictures) {
        ByteBuffer bytes;
        show->Load(name, bytes);
        writer.Add(Stored(name, bytes));
      }
    }
    const auto bytes = writer.Bytes();
    std::FILE* out = std::fopen(path, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    const auto archive = Archive::Open(path);
    // Best of three each, interleaved.
    double load = 1e9, alone = 1e9;
    for (int run = 0; run < 3; ++run) {
      load = std::min(load, Load(display, *archive));
      alone = std::min(alone, DecodeAlone(*archive));
    }
    std::printf("%s: load %.3f s, decoding alone %.3f s, load / decoding %.2f\n", c.name, load,
                alone, load / alone);
  }
  std::remove(path);
  display.Shutdown();
  return 0;
}
