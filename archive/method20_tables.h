#pragma once

#include <array>
#include <cstdint>

// The fixed tables of the RAR 2.0 compression method, shared by the decoder and the encoder.
namespace method20 {

inline constexpr int kMainSymbols = 298;
inline constexpr int kDistanceSymbols = 48;
inline constexpr int kRepeatSymbols = 28;
inline constexpr int kBitLengthSymbols = 19;
inline constexpr int kAudioSymbols = 257;
inline constexpr int kMaxChannels = 4;
inline constexpr int kTableSize = kMainSymbols + kDistanceSymbols + kRepeatSymbols;  // 374
inline constexpr int kAllLengths = kAudioSymbols * kMaxChannels;                     // 1028
inline constexpr int kMaxCodeLength = 15;

inline constexpr std::uint32_t kWindowSize = 0x100000;
inline constexpr std::uint32_t kWindowMask = kWindowSize - 1;

// Main table symbols beyond the literals.
inline constexpr int kRepeatLast = 256;        // copy with the last length and distance
inline constexpr int kFirstOldDistance = 257;  // 257..260: one of the four last distances
inline constexpr int kFirstShortMatch = 261;   // 261..268: length 2, short distance
inline constexpr int kNewTables = 269;
inline constexpr int kFirstMatch = 270;  // 270..297: length slot, then a distance symbol
inline constexpr int kAudioNewTables = 256;

// Bit-length table codes for runs.
inline constexpr int kRepeatPrevious = 16;  // 3..6 times the previous length
inline constexpr int kZerosShort = 17;      // 3..10 zeros
inline constexpr int kZerosLong = 18;       // 11..138 zeros

inline constexpr std::array<std::uint32_t, 28> kLengthBase = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
    24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
inline constexpr std::array<std::uint8_t, 28> kLengthBits = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
inline constexpr std::array<std::uint32_t, 48> kDistanceBase = {
    0,      1,      2,      3,      4,      6,      8,      12,     16,     24,     32,     48,
    64,     96,     128,    192,    256,    384,    512,    768,    1024,   1536,   2048,   3072,
    4096,   6144,   8192,   12288,  16384,  24576,  32768,  49152,  65536,  98304,  131072, 196608,
    262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
inline constexpr std::array<std::uint8_t, 48> kDistanceBits = {
    0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10,
    11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
inline constexpr std::array<std::uint32_t, 8> kShortDistanceBase = {0, 4, 8, 16, 32, 64, 128, 192};
inline constexpr std::array<std::uint8_t, 8> kShortDistanceBits = {2, 2, 3, 4, 5, 6, 6, 6};

static_assert(kLengthBase[27] == 224 && kLengthBits[27] == 5 && kDistanceBase[47] == 983040 &&
              kDistanceBits[3] == 0 && kDistanceBits[33] == 15 && kDistanceBits[34] == 16 &&
              kDistanceBits[47] == 16);

// A match of a new distance is one longer from each of these distances on.
inline constexpr std::uint32_t kLongDistance = 0x40000;
inline constexpr std::uint32_t kMediumDistance = 0x2000;
// An old-distance repeat gets one more from here on.
inline constexpr std::uint32_t kRepeatDistance = 0x101;

}  // namespace method20
