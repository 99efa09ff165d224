/*
 * Builds test inputs in memory: archive entries, stored or packed, and uncompressed BMP pictures.
 * Both kinds of entry carry the size and CRC of the plain bytes, whatever form the data takes.
 */
#include "support/test_files.h"

#include "archive/crc32.h"
#include "tools/packer/method20_compressor.h"

FileBlock StoredFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  FileBlock block;
  block.name = name;
  block.data = bytes;
  block.unpackedSize = static_cast<std::uint32_t>(bytes.size());
  block.fileCrc = Crc32(bytes.data(), bytes.size());
  return block;
}

FileBlock StoredFile(const std::string& name, std::string_view text) {
  return StoredFile(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

FileBlock PackedFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  // The empty text only supplies the name and the defaults; size, CRC, data, method and flags are
  // all replaced below.
  FileBlock block = StoredFile(name, std::string_view());
  block.unpackedSize = static_cast<std::uint32_t>(bytes.size());
  block.fileCrc = Crc32(bytes.data(), bytes.size());
  block.data = Method20Compressor(Method20Compressor::kMinLevel).Compress(bytes);
  block.method = archive_format::kMethodStored + Method20Compressor::kMinLevel;
  block.flags = 0x0080;  // the 1 MiB window the method uses
  return block;
}

std::vector<std::uint8_t> Repeated(const std::vector<std::uint8_t>& piece, int count) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(piece.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) bytes.insert(bytes.end(), piece.begin(), piece.end());
  return bytes;
}

std::vector<std::uint8_t> Text(std::string_view text) { return {text.begin(), text.end()}; }

namespace {
// Low byte first: 0xFF0000 in 3 bytes becomes 00 00 FF, which is also the blue, green, red order
// of a BMP pixel.
void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
}  // namespace

std::vector<std::uint8_t> Bmp24(int width, int height,
                                const std::function<std::uint32_t(int, int)>& color) {
  // Rows are padded to a multiple of 4 bytes: width 3 needs 9 bytes and takes 12, width 4 needs 12
  // and gets no padding.
  const int stride = (width * 3 + 3) & ~3;
  std::vector<std::uint8_t> bmp = {'B', 'M'};
  // The headers take 14 + 40 = 54 bytes, so a 3 × 5 picture makes a file of 54 + 12 * 5 = 114
  // bytes.
  PutLittleEndian(bmp, static_cast<std::uint32_t>(54 + stride * height), 4);
  PutLittleEndian(bmp, 0, 4);
  PutLittleEndian(bmp, 54, 4);
  PutLittleEndian(bmp, 40, 4);
  PutLittleEndian(bmp, static_cast<std::uint32_t>(width), 4);
  PutLittleEndian(bmp, static_cast<std::uint32_t>(height), 4);  // bottom row first
  PutLittleEndian(bmp, 1, 2);
  PutLittleEndian(bmp, 24, 2);
  // Zero in the first of these fields, the compression, means plain pixels.
  for (int i = 0; i < 6; ++i) PutLittleEndian(bmp, 0, 4);
  for (int row = height - 1; row >= 0; --row) {
    for (int x = 0; x < width; ++x) PutLittleEndian(bmp, color(x, row), 3);  // blue, green, red
    bmp.resize(bmp.size() + static_cast<std::size_t>(stride - width * 3));
  }
  return bmp;
}
