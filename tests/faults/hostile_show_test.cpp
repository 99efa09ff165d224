// Tiny shows made to cost what their headers and numbers claim rather than what their bytes
// hold, each played by the real demo-capture with a bounded address space and a watchdog: every
// one ends within seconds, with a bounded peak of memory, and either plays or ends with the
// system's own message. A case is one row of the table: what the show is, how its folder is
// written, what must come of it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "archive/crc32.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "tools/common/archive_writer.h"
#include "tools/script_text/script_compiler.h"
#include "tools/script_text/texture_list_text.h"

namespace {

// The address space every run gets. The software renderer reserves some 600 MB with its two
// threads; the faults found reached 2 to 20 GB.
constexpr long long kAddressSpace = 1LL << 30;
// The largest resident set a run may reach, the check that stands in for the address space's
// under the sanitizers: there the busiest rows reach some 550 MiB, in a plain build 125 MiB.
constexpr long kPeakKilobytes = 1L << 20;
// Far above what a run takes (a second or two); only a hang reaches it.
constexpr int kWatchdogSeconds = 60;
// The picture written, in every row's show.
constexpr char kPictureAt[] = "500";
constexpr char kPicture[] = "/out/frame_0000500.png";

// Writes the show's files into its folder.
using ShowWriter = std::function<void(const TempDir& folder)>;

// demo.dat of these entries.
ShowWriter Archive(std::vector<FileBlock> entries) {
  return [entries = std::move(entries)](const TempDir& folder) {
    ArchiveWriter writer(false);
    for (const FileBlock& entry : entries) writer.Add(entry);
    folder.Write("demo.dat", writer.Bytes());
  };
}

// demo.script from the script text format, textures.script from the texture list's.
FileBlock Timeline(std::string_view text) {
  return StoredFile("demo.script", CompileScript(text, "demo.txt"));
}
FileBlock Textures(std::string_view text) {
  return StoredFile("textures.script", CompileTextureList(text, "textures.txt"));
}

// 49 bytes: the signature, the header of a 3 × 5 picture, then a gAMA chunk that claims 100
// bytes where the file has 8 left. SDL_image's reader made libpng warn "gAMA: CRC error" on it
// for ever.
std::vector<std::uint8_t> PngWithAChunkPastItsEnd() {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0,
                                   0,    13,  'I', 'H', 'D',  'R',  0,    0,    0, 3,
                                   0,    0,   0,   5,   8,    6,    0,    0,    0};
  const std::uint32_t crc = Crc32(png.data() + 12, 17);
  for (int shift = 24; shift >= 0; shift -= 8)
    png.push_back(static_cast<std::uint8_t>(crc >> shift));
  png.insert(png.end(), {0, 0, 0, 100, 'g', 'A', 'M', 'A', 0, 0, 0xB1, 0x8F, 0, 0, 0, 0});
  return png;
}

struct HostileShow {
  std::string what;
  ShowWriter write;
  // Empty: the show plays (status 0, the picture written); else the system's text for the
  // failure, as the message box shows it after its caption.
  std::string message;
  // What a show that plays writes on standard error: the warnings of its damaged entries.
  std::string warnings = {};
};

const std::string kPlays;

// An entry whose header claims another unpacked size than its bytes hold.
FileBlock Claiming(FileBlock entry, std::uint32_t size) {
  entry.unpackedSize = size;
  return entry;
}

// The texture list naming one picture count times.
std::string SamePictureTimes(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) list += "big.bmp " + std::to_string(i) + " 0 0 0\n";
  return list;
}

std::vector<HostileShow> Shows() {
  const std::string image = "0 effect \"Image\" 0 0 0 \"picture.png\" 1000\n";
  return {
      {"a PNG whose gAMA chunk runs past the end of the file",
       Archive({Timeline(image), Textures("picture.png 0 0 0\n"),
                StoredFile("picture.png", PngWithAChunkPastItsEnd())}),
       kPlays},
      {"one credits line of 4 MiB for Scroll",
       Archive({Timeline("0 effect \"Scroll\" 0 0 0 \"credits.txt\" 400 0\n"),
                StoredFile("credits.txt", std::string(4 << 20, 'W'))}),
       kPlays},
      {"a texture record with index 2 147 483 647",
       Archive({Timeline(image), Textures("picture.png 2147483647 0 0 0\n"),
                StoredFile("picture.png", Bmp24(4, 4, [](int, int) { return 0xFF0000; }))}),
       kPlays},
      {"target-create 1 4000000 1, then ThickGrid on slot 1",
       Archive({Timeline("0 target-create 1 4000000 1\n0 effect \"ThickGrid\" 0 0 1 1000\n")}),
       kPlays},
      {"target-create 1 2147483647 1, then ThickGrid on slot 1",
       Archive({Timeline("0 target-create 1 2147483647 1\n0 effect \"ThickGrid\" 0 0 1 1000\n")}),
       kPlays},
      {"DeformTarget from a source of 1 × 4000000",
       Archive({Timeline("0 target-create 1 1 4000000\n0 effect \"DeformTarget\" 0 0 0 1 1000\n")}),
       kPlays},
      {"a stored demo.script claiming 0xFFFFFFFF bytes",
       Archive({Claiming(Timeline("0 effect \"ThickGrid\" 0 0 0 1000\n"), 0xFFFFFFFF)}), kPlays,
       "demo.dat: demo.script: data cut short: 39 of 4294967295 bytes; loaded as it is\n"},
      {"30 texture records naming one entry that claims 2 GiB",
       Archive(
           {Timeline(image), Textures(SamePictureTimes(30)),
            Claiming(StoredFile("big.bmp", Bmp24(4, 4, [](int, int) { return 0xFF; })), 1u << 31)}),
       kPlays, "demo.dat: big.bmp: data cut short: 102 of 2147483648 bytes; loaded as it is\n"},
      {"a packed script of 2 000 000 Fade records",
       Archive({PackedFile(
           "demo.script",
           Repeated(CompileScript("0 effect \"Fade\" 0 0 0 0 0 1000\n", "demo.txt"), 2'000'000))}),
       "Damaged data"},
      {"a packed credits text of 20 000 000 lines",
       Archive({Timeline("0 effect \"Scroll\" 0 0 0 \"credits.txt\" 400 0\n"),
                PackedFile("credits.txt", Repeated(Text("a\n"), 20'000'000))}),
       "Damaged data"},
      {"demo.dat that is a folder",
       [](const TempDir& folder) {
         std::filesystem::create_directory(folder.path() + "/demo.dat");
       },
       "Cannot open file demo.dat"},
  };
}

struct CaptureRun {
  int exitStatus = -1;
  std::string errors;
  long peakKilobytes = 0;
};

// The last line of a file, the whole of it read.
std::string LastLine(const std::string& path) {
  std::ifstream file(path);
  std::string line, last;
  while (std::getline(file, line)) last = line;
  return last;
}

// demo-capture on the show's folder, under the address-space limit (not under the sanitizers,
// which reserve terabytes of it) and the watchdog. The software renderer gets two threads
// whatever the machine has, so that its reservations do not grow with the cores. GNU time
// measures the peak, as only a forked child's count starts afresh; standard error goes to a file
// of at most 16 MiB, so that a loop of warnings ends the run instead of filling this test.
CaptureRun Capture(const TempDir& folder) {
  const std::string errors = folder.path() + "/errors.txt", peak = folder.path() + "/peak.txt";
  std::vector<std::string> argv = {"prlimit", "--fsize=" + std::to_string(16 << 20)};
#ifndef __SANITIZE_ADDRESS__
  argv.push_back("--as=" + std::to_string(kAddressSpace));
#endif
  argv.insert(argv.end(), {"--",
                           "time",
                           "-f",
                           "%M",
                           "-o",
                           peak,
                           "timeout",
                           "--kill-after=5",
                           std::to_string(kWatchdogSeconds),
                           "sh",
                           "-c",
                           "exec \"$@\" 2>\"$0\"",
                           errors,
                           "env",
                           "LP_NUM_THREADS=2",
                           BuiltProgram("demo-capture"),
                           "--dir",
                           folder.path(),
                           "--size",
                           "64x36",
                           "--fps",
                           "10",
                           "--at",
                           kPictureAt,
                           "--out",
                           folder.path() + "/out"});
  CaptureRun run;
  run.exitStatus = RunProcess(argv).exitStatus;
  std::ifstream file(errors);
  run.errors.assign(std::istreambuf_iterator<char>(file), {});
  run.peakKilobytes = std::atol(LastLine(peak).c_str());
  return run;
}

TEST(HostileShowTest, EveryShowEndsSoonWithinItsMemoryAndPlaysOrSaysWhy) {
  for (const HostileShow& show : Shows()) {
    SCOPED_TRACE(show.what);
    const TempDir folder;
    show.write(folder);
    const auto start = std::chrono::steady_clock::now();
    const CaptureRun run = Capture(folder);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::cout << show.what << ": " << took.count() << " s, " << run.peakKilobytes / 1024
              << " MiB at most\n";
    // The watchdog ends a run with 124, or with 137 when the program outlives its grace.
    const bool hung = run.exitStatus == 124 || run.exitStatus == 137;
    if (hung || run.exitStatus >= 128) {
      ADD_FAILURE() << (hung ? "hung: killed by the watchdog"
                             : "crashed, or wrote more than 16 MiB of messages");
      continue;
    }
    EXPECT_GT(run.peakKilobytes, 0);
    EXPECT_LE(run.peakKilobytes, kPeakKilobytes);
    if (show.message.empty()) {
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_EQ(run.errors, show.warnings);
      EXPECT_TRUE(std::filesystem::exists(folder.path() + kPicture));
    } else {
      EXPECT_EQ(run.exitStatus, 1);
      EXPECT_EQ(run.errors, "Error loading script: " + show.message + "\n");
    }
  }
}

}  // namespace
