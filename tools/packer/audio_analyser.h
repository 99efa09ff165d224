#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A stretch of the input coded in one mode.
struct ModeRegion {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  int channels = 0;        // 0: normal mode, else audio mode with that many channels
  double bitsPerByte = 0;  // audio only: as estimated for the region's last piece
};

// Judges whether a piece of the input pays in the audio mode, and with how many channels.
class AudioAnalyser {
 public:
  static constexpr std::uint32_t kPieceBytes = 32768;

  // The best channel count for a piece and the bits the whole piece would take so: judged on
  // the whole piece when thorough, else on four slices of 512 bytes from across it. The likely
  // channel count is weighed first, which makes the others quicker to rule out.
  struct Choice {
    int channels = 0;
    std::uint64_t bits = ~std::uint64_t{0};
  };
  static Choice Best(std::span<const std::uint8_t> piece, bool thorough, int likely = 1);

  // The audio mode for a piece whose tokens would take normalBits, or a choice of 0 channels
  // for the normal mode. The audio mode must save a sixteenth of a bit a byte, which pays for
  // its slower decoding: packed or noisy data, on which it saves a fraction of a percent, stay
  // in the normal mode. A close call judged on slices is judged again on the whole piece,
  // since codes fitted to a small sample promise too much on data of high entropy.
  static Choice Judge(std::span<const std::uint8_t> piece, std::uint64_t normalBits, bool thorough);

  // Whether a piece of this choice carries on an audio region: the same channel count and a
  // density within 15%.
  static bool Continues(const ModeRegion& region, const Choice& piece, std::size_t pieceBytes);

  // Adds a piece to the regions, joining it to the last one when the choice is the same and,
  // for audio, the estimated density is close, so that one table set suits both.
  static void Append(std::vector<ModeRegion>& regions, const ModeRegion& piece);
};
