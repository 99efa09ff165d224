// Packing speed per level on a mix of text, binary records, sound, image rows and noise, and on
// each kind alone, with the ratio each level reaches. With --write-corpus FOLDER MEGABYTES it
// instead writes a large mixed set of files for the extraction benchmark, and with
// --write-cases FOLDER the inputs of bench/pack.sh's comparisons with other packers; with
// --modes LEVEL FILE... it prints the size and the blocks of each mode for each file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/common/file_io.h"
#include "tools/packer/method20_compressor.h"
#include "tools/packer/synthetic_data.h"

namespace {

// The kinds of data in a demo's archive, each about 2 MB.
struct Kind {
  const char* name;
  std::vector<std::uint8_t> bytes;
};
const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"text", synthetic::Text(2'000'000, 1)},
      {"mesh", synthetic::MeshRecords(2'000'000, 2)},
      {"sound16", synthetic::Pcm16Stereo(2'000'000, 3)},
      {"image", synthetic::ImageRows24(1000, 667, 4)},
      {"sound8", synthetic::Pcm8Mono(2'000'000, 5)},
      {"noise", synthetic::Noise(2'000'000, 6)},
  };
  return kinds;
}

// About 8 MB in the proportions of a demo's data.
const std::vector<std::uint8_t>& Mix() {
  static const std::vector<std::uint8_t> mix = [] {
    std::vector<std::uint8_t> all;
    for (const auto& part :
         {synthetic::Text(2'000'000, 1), synthetic::MeshRecords(2'000'000, 2),
          synthetic::Pcm16Stereo(2'000'000, 3), synthetic::ImageRows24(640, 480, 4),
          synthetic::Pcm8Mono(500'000, 5), synthetic::Noise(500'000, 6)}) {
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  }();
  return mix;
}

void Pack(benchmark::State& state, const std::vector<std::uint8_t>& data) {
  const Method20Compressor compressor(static_cast<int>(state.range(0)));
  std::size_t packed = 0;
  for (auto _ : state) {
    packed = compressor.Compress(data).size();
    benchmark::DoNotOptimize(packed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
  state.counters["ratio"] = static_cast<double>(packed) / data.size();
  state.counters["bytes"] = static_cast<double>(data.size());
}

// One run per repetition: bench/pack.sh takes the fastest of several, the figure to trust on a
// machine that others share.
void Configure(benchmark::internal::Benchmark* benchmark) {
  benchmark->DenseRange(1, 5)->Iterations(1)->Unit(benchmark::kMillisecond);
}

// The inputs are made before the clock starts.
void RegisterBenchmarks() {
  const auto& mix = Mix();
  Configure(benchmark::RegisterBenchmark("Pack/mix",
                                         [&mix](benchmark::State& state) { Pack(state, mix); }));
  for (const Kind& kind : Kinds()) {
    Configure(benchmark::RegisterBenchmark(
        (std::string("Pack/") + kind.name).c_str(),
        [&kind](benchmark::State& state) { Pack(state, kind.bytes); }));
  }
}

// Writes megabytes of mixed files into folder: text, mesh records, sound and image rows.
void WriteCorpus(const std::string& folder, std::size_t megabytes) {
  std::filesystem::create_directories(folder);
  const std::size_t unit = megabytes * 1'000'000 / 50;  // the mix is made of 50 units
  struct Part {
    const char* name;
    int count;
    std::vector<std::uint8_t> (*make)(std::size_t, std::uint32_t);
    std::size_t units;  // each
  } parts[] = {
      {"text", 10, synthetic::Text, 1},        {"mesh", 6, synthetic::MeshRecords, 2},
      {"music", 2, synthetic::Pcm16Stereo, 8}, {"voice", 2, synthetic::Pcm8Mono, 2},
      {"noise", 2, synthetic::Noise, 1},
  };
  std::uint32_t seed = 100;
  for (const Part& part : parts) {
    for (int i = 0; i < part.count; ++i) {
      const std::string path = folder + "/" + part.name + std::to_string(i) + ".bin";
      WriteFileAtomically(path, part.make(part.units * unit, ++seed));
    }
  }
  // Images: 8 units in 4 pictures of 24-bit rows.
  const std::size_t pixels = 2 * unit / 3;
  for (int i = 0; i < 4; ++i) {
    WriteFileAtomically(folder + "/image" + std::to_string(i) + ".rgb",
                        synthetic::ImageRows24(1000, pixels / 1000, ++seed));
  }
}

// Inputs whose repeats lie where the audio mode is tempting: a 100 KB chunk of 16-bit stereo
// sound written ten times, and 30 KB of noise, 40 KB of other noise, then the first 30 KB again.
void WriteCases(const std::string& folder) {
  std::filesystem::create_directories(folder);
  WriteFileAtomically(folder + "/looped-sound.pcm", synthetic::LoopedSound(100'000, 10, 7));
  WriteFileAtomically(folder + "/repeated-noise.bin", synthetic::RepeatedNoise(30'000, 40'000, 8));
}

// One line a file: its size packed at the level and its blocks in each mode.
void PrintModes(int level, int count, char** paths) {
  const Method20Compressor compressor(level);
  for (int i = 0; i < count; ++i) {
    CompressionStatistics statistics;
    const auto bytes = ReadWholeFile(paths[i]);
    const auto packed = compressor.Compress(bytes, &statistics);
    std::uint32_t audio = 0;
    for (const std::uint32_t blocks : statistics.audioBlocks) audio += blocks;
    std::printf("%s %zu %zu %u %u\n", paths[i], bytes.size(), packed.size(),
                statistics.normalBlocks, audio);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--write-corpus") == 0) {
    WriteCorpus(argv[2], std::stoul(argv[3]));
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--modes") == 0) {
    PrintModes(std::stoi(argv[2]), argc - 3, argv + 3);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--write-cases") == 0) {
    WriteCases(argv[2]);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  RegisterBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
