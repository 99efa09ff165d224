// Decoder throughput in megabytes of output per second, from packed entries held in memory,
// beside libdeflate (a single-stream Huffman and LZ77 decoder of the same kind) decompressing
// the same bytes packed at its level 6. Arguments after the benchmark flags are archives; by
// default the reference archives beside the checkout.
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/memory_input.h"
#include "archive/unpack.h"
#include "tools/common/file_io.h"

namespace {

// One archive entry in two packings of the same content, both in memory so that no file is read
// while the clock runs. unpackedSize sizes the output for either decoder.
struct PackedEntry {
  std::vector<std::uint8_t> packed;
  std::uint32_t unpackedSize;
  std::vector<std::uint8_t> deflated;  // the unpacked bytes in DEFLATE, for the reference
};

// Allocates the worst case for this compressor, so the output fits, then trims the vector to the
// size really written.
std::vector<std::uint8_t> Deflate(const ByteBuffer& bytes) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
  std::vector<std::uint8_t> out(libdeflate_deflate_compress_bound(compressor, bytes.size()));
  out.resize(
      libdeflate_deflate_compress(compressor, bytes.data(), bytes.size(), out.data(), out.size()));
  libdeflate_free_compressor(compressor);
  return out;
}

// Reads the archive twice over: through Archive for the directory and the unpacked bytes, and as a
// raw file to cut out the packed ones. A scrambled archive gives an empty list, for which main
// registers nothing.
std::vector<PackedEntry> LoadPackedEntries(const std::string& path) {
  const auto archive = Archive::Open(path);
  const auto bytes = ReadWholeFile(path);
  std::vector<PackedEntry> entries;
  if (archive->scrambled()) return entries;
  for (const auto& [name, entry] : archive->directory()) {
    // Stored entries have nothing to decode. The end is summed in 64 bits so that it can't wrap
    // past 4 GB and pass the check, which keeps the slice below inside the file.
    if (entry.stored || std::uint64_t{entry.offset} + entry.packedSize > bytes.size()) continue;
    ByteBuffer unpacked;
    archive->Extract(entry, unpacked);
    entries.push_back(
        {{bytes.begin() + entry.offset, bytes.begin() + entry.offset + entry.packedSize},
         entry.unpackedSize,
         Deflate(unpacked)});
  }
  return entries;
}

// Decodes the whole list once per iteration and counts the bytes produced, so the speed is that of
// output and not of packed input.
void DecodeAll(benchmark::State& state, const std::vector<PackedEntry>& entries,
               MatchCopies copies) {
  std::vector<std::uint8_t> out;
  std::int64_t produced = 0;
  for (auto _ : state) {
    for (const auto& entry : entries) {
      // The buffer is reused, so its memory soon stops growing, but resize still zeroes the bytes
      // it adds: going from 100 to 300 clears 200. InflateAll does the same, so both decoders
      // carry that cost.
      out.resize(entry.unpackedSize);
      MemoryInput input(entry.packed);
      UnpackEntry(input, out.data(), static_cast<std::uint32_t>(entry.packed.size()),
                  entry.unpackedSize, copies);
      benchmark::DoNotOptimize(out.data());
      produced += entry.unpackedSize;
    }
  }
  state.SetBytesProcessed(produced);
}

void InflateAll(benchmark::State& state, const std::vector<PackedEntry>& entries) {
  // Made once outside the loop, so its allocation is not timed.
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  std::vector<std::uint8_t> out;
  std::int64_t produced = 0;
  for (auto _ : state) {
    for (const auto& entry : entries) {
      out.resize(entry.unpackedSize);
      // Given null for the actual size, libdeflate expects the output to fill the buffer exactly,
      // hence the resize for each entry.
      libdeflate_deflate_decompress(decompressor, entry.deflated.data(), entry.deflated.size(),
                                    out.data(), out.size(), nullptr);
      benchmark::DoNotOptimize(out.data());
      produced += entry.unpackedSize;
    }
  }
  state.SetBytesProcessed(produced);
  libdeflate_free_decompressor(decompressor);
}

}  // namespace

int main(int argc, char** argv) {
  // Must come first: it takes the benchmark flags out of argv, and what remains is read as archive
  // paths.
  benchmark::Initialize(&argc, argv);
  std::vector<std::string> archives(argv + 1, argv + argc);
  if (archives.empty()) archives.push_back(std::string(DEMO_FIXTURES_DIR) + "/rar/Rar2.rar");
  for (const auto& path : archives) {
    // An archive that fails to load is reported and the loop goes on to the next.
    try {
      auto entries = LoadPackedEntries(path);
      if (entries.empty()) continue;
      // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is the name.
      const std::string name = path.substr(path.rfind('/') + 1);
      // The benchmarks run after this loop, when entries is gone, so the lambda holds its own
      // copy.
      benchmark::RegisterBenchmark(("UnpackEntry/" + name).c_str(), [entries](
                                                                        benchmark::State& state) {
        DecodeAll(state, entries, MatchCopies::kFastest);
      })->Unit(benchmark::kMillisecond);
      // The copies every processor runs well, beside the fastest this one has.
      benchmark::RegisterBenchmark(
          ("UnpackEntryInPieces/" + name).c_str(),
          [entries](benchmark::State& state) { DecodeAll(state, entries, MatchCopies::kPieces); })
          ->Unit(benchmark::kMillisecond);
      // Takes the entries by move, so it has to be the last of the three registrations.
      benchmark::RegisterBenchmark(("libdeflate/" + name).c_str(), [entries = std::move(entries)](
                                                                       benchmark::State& state) {
        InflateAll(state, entries);
      })->Unit(benchmark::kMillisecond);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "unpack_bench: %s\n", error.what());
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
