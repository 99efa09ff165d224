#include "corpus.h"

#include <algorithm>

#include "archive/method20_tables.h"
#include "support/process.h"
#include "tools/common/file_io.h"
#include "tools/packer/synthetic_data.h"

namespace {

std::vector<std::uint8_t> Executable() {
  std::vector<std::uint8_t> bytes = ReadWholeFile(BuiltProgram("demotool"));
  bytes.resize(std::min<std::size_t>(bytes.size(), 300000));
  return bytes;
}

// Two 8-bit channels, one byte each in turn.
std::vector<std::uint8_t> Pcm8Stereo(std::size_t size) {
  const auto left = synthetic::Pcm8Mono(size / 2, 11);
  const auto right = synthetic::Pcm8Mono(size / 2, 12);
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < size / 2; ++i) {
    out.push_back(left[i]);
    out.push_back(right[i]);
  }
  return out;
}

// Past the window: noise, text, then the noise again from more than 0x40000 back, and text
// from just inside the window's reach.
std::vector<std::uint8_t> BeyondWindow() {
  const auto noise = synthetic::Noise(300000, 21);
  const auto text = synthetic::Text(200000, 22);
  std::vector<std::uint8_t> out = noise;
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), noise.begin(), noise.end());
  const auto filler = synthetic::Noise(method20::kWindowSize - out.size() + 1000, 23);
  out.insert(out.end(), filler.begin(), filler.end());
  out.insert(out.end(), text.begin(), text.begin() + 100000);
  return out;
}

// Text, sound, a program, image rows and text again: one entry that switches between the modes
// and sends table sets as differences across the switches.
std::vector<std::uint8_t> Mixed(const std::vector<CorpusFile>& files) {
  std::vector<std::uint8_t> out;
  for (const char* name : {"text.txt", "stereo16.pcm", "program.exe", "image.rgb", "text.txt"}) {
    for (const CorpusFile& file : files) {
      if (file.name == name) out.insert(out.end(), file.bytes.begin(), file.bytes.end());
    }
  }
  return out;
}

}  // namespace

const std::vector<CorpusFile>& Corpus() {
  static const std::vector<CorpusFile> corpus = [] {
    std::vector<CorpusFile> files = {
        {"empty", {}},
        {"one-byte", {0x5A}},
        {"zeros", std::vector<std::uint8_t>(200000, 0)},
        {"text.txt", synthetic::Text(150000, 1)},
        {"program.exe", Executable()},
        {"noise.bin", synthetic::Noise(60000, 2)},
        {"stereo16.pcm", synthetic::Pcm16Stereo(200000, 3)},
        {"mono8.pcm", synthetic::Pcm8Mono(100000, 4)},
        {"stereo8.pcm", Pcm8Stereo(100000)},
        {"image.rgb", synthetic::ImageRows24(200, 150, 5)},
        {"beyond-window.bin", BeyondWindow()},
    };
    files.push_back({"mixed.bin", Mixed(files)});
    return files;
  }();
  return corpus;
}
