#pragma once

#include <cstdint>

// Layout of the archive format's blocks, shared by the reader and the packer. All multi-byte
// fields are little-endian.
namespace archive_format {

inline constexpr std::uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
inline constexpr int kMarkerSize = 7;
// Only this byte of the marker is examined: anything but '!' means the archive is scrambled.
inline constexpr int kMarkerTestOffset = 3;
inline constexpr std::uint8_t kPlainMarkerByte = 0x21;

// Whether the first kMarkerSize bytes are the marker, plain or with the scrambled test byte.
inline bool IsMarker(const std::uint8_t* bytes) {
  for (int i = 0; i < kMarkerSize; ++i) {
    if (i != kMarkerTestOffset && bytes[i] != kMarker[i]) return false;
  }
  return true;
}

inline constexpr int kMainHeaderSize = 13;
inline constexpr std::uint8_t kMainHeaderType = 0x73;
// Low-byte main header flags the reader refuses: multi-volume, locked, solid.
inline constexpr std::uint16_t kMainMultiVolume = 0x01;
inline constexpr std::uint16_t kMainLocked = 0x04;
inline constexpr std::uint16_t kMainSolid = 0x08;
inline constexpr std::uint16_t kMainRejected = kMainMultiVolume | kMainLocked | kMainSolid;

// Fixed part of a block header as the reader reads it; for file blocks the name follows.
inline constexpr int kBlockFixedSize = 32;
// Every block starts with these 7 bytes: CRC, type, flags, header size.
inline constexpr int kBlockCommonSize = 7;
inline constexpr std::uint8_t kFileBlockType = 0x74;
inline constexpr std::uint16_t kBlockHasData = 0x8000;
// Entry flags that make the reader skip a file: split before, split after, encrypted.
inline constexpr std::uint16_t kFileSplitBefore = 0x01;
inline constexpr std::uint16_t kFileSplitAfter = 0x02;
inline constexpr std::uint16_t kFileEncrypted = 0x04;
inline constexpr std::uint16_t kFileSkipped = kFileSplitBefore | kFileSplitAfter | kFileEncrypted;
// The name holds, after a zero byte, the format's encoded Unicode form of it, or without a zero
// byte is UTF-8.
inline constexpr std::uint16_t kFileUnicodeName = 0x0200;

inline constexpr std::uint8_t kMinVersion = 16;
inline constexpr std::uint8_t kMaxVersion = 20;
inline constexpr std::uint8_t kMethodStored = 0x30;

inline constexpr std::uint8_t kHostUnix = 3;
inline constexpr std::uint32_t kDosDirectory = 0x10;
inline constexpr std::uint32_t kUnixFileTypeMask = 0xF000;
inline constexpr std::uint32_t kUnixDirectory = 0x4000;

// Offsets inside the fixed part of a file block header.
namespace field {
inline constexpr int kCrc = 0;
inline constexpr int kType = 2;
inline constexpr int kFlags = 3;
inline constexpr int kHeaderSize = 5;
inline constexpr int kPackedSize = 7;
inline constexpr int kUnpackedSize = 11;
inline constexpr int kHostSystem = 15;
inline constexpr int kFileCrc = 16;
inline constexpr int kDateTime = 20;
inline constexpr int kVersion = 24;
inline constexpr int kMethod = 25;
inline constexpr int kNameSize = 26;
inline constexpr int kAttributes = 28;
}  // namespace field

inline std::uint16_t Read16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t Read32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace archive_format
