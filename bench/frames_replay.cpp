// The raw side of the frames benchmark: times ReplayDrawTrace (platform/gl/trace_replay.h), the
// plain OpenGL replay of a trace that demo-capture --trace recorded.
//
// usage: frames_replay TRACE [--compare N PICTURE]
// Prints the read-backs it timed and their time, by the wall clock and in processor time; both
// run from the end of the first read-back (the first frame of the show's loop) to the end of
// the last. With --compare it also
// compares the Nth read-back (from 0) with a picture demo-capture wrote of the same frame.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/d3dx/texture_image.h"
#include "platform/gl/trace_replay.h"
#include "tools/common/file_io.h"

namespace {

// Compares a read-back (BGRA, row 0 at the top) with a picture of the same size; returns the
// largest difference of a colour channel and counts the pixels that differ at all.
int Compare(std::span<const std::uint32_t> pixels, int width, int height,
            const std::string& picture, long& differing) {
  const std::vector<std::uint8_t> file = ReadWholeFile(picture);
  const std::optional<TexelImage> image =
      DecodeImageFile(file.data(), static_cast<UINT>(file.size()));
  if (!image) throw std::runtime_error("cannot read " + picture + ": not a picture");
  if (image->width != static_cast<UINT>(width) || image->height != static_cast<UINT>(height)) {
    throw std::runtime_error(picture + " is not a picture of the read-back's size");
  }
  int largest = 0;
  differing = 0;
  for (std::size_t i = 0; i < image->texels.size(); ++i) {
    const std::uint32_t a = image->texels[i];
    const std::uint32_t b = pixels[i];
    int pixel = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      pixel = std::max(pixel, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                       static_cast<int>((b >> shift) & 0xFF)));
    }
    if (pixel > 0) ++differing;
    largest = std::max(largest, pixel);
  }
  return largest;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 5) {
    std::fprintf(stderr, "usage: frames_replay TRACE [--compare N PICTURE]\n");
    return 2;
  }
  try {
    const std::vector<std::uint8_t> trace = ReadWholeFile(argv[1]);
    const long compareAt = argc == 5 ? std::stol(argv[3]) : -1;
    using Clock = std::chrono::steady_clock;
    Clock::time_point first, last;
    std::clock_t firstProcessor = 0, lastProcessor = 0;
    long readBacks = 0;
    ReplayDrawTrace(trace, [&](std::span<const std::uint32_t> pixels, int width, int height) {
      last = Clock::now();
      lastProcessor = std::clock();
      if (readBacks == 0) {
        first = last;
        firstProcessor = lastProcessor;
      }
      if (readBacks == compareAt) {
        long differing = 0;
        const int largest = Compare(pixels, width, height, argv[4], differing);
        std::printf("compared read-back %ld with %s: %ld pixels differ, by at most %d\n", compareAt,
                    argv[4], differing, largest);
      }
      ++readBacks;
    });
    const double seconds = std::chrono::duration<double>(last - first).count();
    std::printf(
        "replayed %ld read-backs; %ld frames after the first in %.3f s, %.3f s of processor "
        "time\n",
        readBacks, readBacks - 1, seconds,
        static_cast<double>(lastProcessor - firstProcessor) / CLOCKS_PER_SEC);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "frames_replay: %s\n", error.what());
    return 1;
  }
}
