/*
 * Builds the archive as one growing byte vector: the constructor lays down the marker and the main
 * header, and each block is appended behind them. The image stays unscrambled until TakeBytes,
 * which scrambles it in a single last pass, so header CRCs cover the plain bytes. Numbers are
 * stored low byte first.
 */
#include "tools/common/archive_writer.h"

#include <algorithm>
#include <ctime>

#include "archive/crc32.h"
#include "archive/scramble.h"

namespace af = archive_format;

namespace {

// Bits above the low 16 are dropped, which Put32 relies on for its halves: 0x1234 goes out as 34
// 12.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Header CRCs are the low 16 bits of the CRC-32 of the header after its CRC field.
void SealHeader(std::vector<std::uint8_t>& out, std::size_t start) {
  // The CRC runs to the end of the vector, so a header must be complete and still the last thing
  // in it when it is sealed.
  const std::uint32_t crc = Crc32(out.data() + start + 2, out.size() - start - 2);
  out[start] = static_cast<std::uint8_t>(crc);
  out[start + 1] = static_cast<std::uint8_t>(crc >> 8);
}

constexpr std::uint8_t kScrambledMarkerByte = scramble::Scramble(af::kPlainMarkerByte);
// Were the two equal, this byte could not tell a scrambled archive from a plain one.
static_assert(kScrambledMarkerByte != af::kPlainMarkerByte);

}  // namespace

ArchiveWriter::ArchiveWriter(bool scramble, std::uint16_t mainFlags)
    : scramble_(scramble), image_(std::begin(af::kMarker), std::end(af::kMarker)) {
  const std::size_t start = image_.size();
  // Holds the place of the CRC, which SealHeader overwrites once the fields behind it are in.
  Put16(image_, 0);
  image_.push_back(af::kMainHeaderType);
  Put16(image_, mainFlags);
  Put16(image_, af::kMainHeaderSize);
  Put16(image_, 0);
  Put32(image_, 0);
  SealHeader(image_, start);
}

void ArchiveWriter::Add(const FileBlock& block) {
  const std::size_t start = image_.size();
  Put16(image_, 0);
  image_.push_back(block.type);
  Put16(image_, block.flags | af::kBlockHasData);
  // The header's size takes in the name but not the data, whose length has its own field next.
  Put16(image_, static_cast<std::uint32_t>(af::kBlockFixedSize + block.name.size()));
  Put32(image_, static_cast<std::uint32_t>(block.data.size()));
  Put32(image_, block.unpackedSize);
  image_.push_back(block.hostSystem);
  Put32(image_, block.fileCrc);
  Put32(image_, block.dosDateTime);
  image_.push_back(block.version);
  image_.push_back(block.method);
  Put16(image_, static_cast<std::uint32_t>(block.name.size()));
  Put32(image_, block.attributes);
  image_.insert(image_.end(), block.name.begin(), block.name.end());
  // Sealed before the data is appended, or the CRC would run over the data too.
  SealHeader(image_, start);
  image_.insert(image_.end(), block.data.begin(), block.data.end());
}

void ArchiveWriter::AddRaw(const std::vector<std::uint8_t>& bytes) {
  image_.insert(image_.end(), bytes.begin(), bytes.end());
}

// Finishes a copy, so this writer stays unscrambled and can take more blocks.
std::vector<std::uint8_t> ArchiveWriter::Bytes() const { return ArchiveWriter(*this).TakeBytes(); }

std::vector<std::uint8_t> ArchiveWriter::TakeBytes() {
  if (scramble_) {
    // Of the marker only this byte changes; the pass below starts behind the marker.
    image_[af::kMarkerTestOffset] = kScrambledMarkerByte;
    const auto rest = image_.begin() + static_cast<std::ptrdiff_t>(std::size(af::kMarker));
    std::transform(rest, image_.end(), rest, scramble::Scramble);
  }
  return std::move(image_);
}

std::uint32_t DosDateTime(std::int64_t unixSeconds) {
  const std::time_t seconds = static_cast<std::time_t>(unixSeconds);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // DOS dates start in 1980.
  const int year = std::clamp(utc.tm_year + 1900, 1980, 2107) - 1980;
  // Two-second steps let the seconds fit five bits, so 59 is stored as 29 and reads back as 58.
  // Midnight on 1 January 2000 gives 20 << 25 | 1 << 21 | 1 << 16, which is 0x28210000.
  return static_cast<std::uint32_t>(year) << 25 | static_cast<std::uint32_t>(utc.tm_mon + 1) << 21 |
         static_cast<std::uint32_t>(utc.tm_mday) << 16 |
         static_cast<std::uint32_t>(utc.tm_hour) << 11 |
         static_cast<std::uint32_t>(utc.tm_min) << 5 | static_cast<std::uint32_t>(utc.tm_sec / 2);
}
