/*
 * Decodes a PNG from memory in two guarded steps, header then pixels, and repacks the RGBA bytes
 * as ARGB texels. Between the steps the caller allocates the buffers, so their destructors lie
 * outside the reach of libpng's jumps. A failure in either step ends as an empty optional.
 */
#include "platform/d3dx/png_image.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

struct MemorySource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position;
};

// libpng asks for bytes until it has a whole image; past the end of the file there are none,
// and the decoding ends there instead of reading on.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  // Position never exceeds size, so the subtraction cannot wrap, whereas position + count might.
  if (count > source->size - source->position) png_error(png, "the file ends");
  std::memcpy(out, source->data + source->position, count);
  source->position += count;
}

// libpng requires that an error handler never return; this jumps to the latest setjmp.
void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

// The two steps that libpng may end with a long jump. They hold only plain values, so that the
// jump skips no destructor.
bool ReadHeader(png_structp png, png_infop info, std::uint64_t largestTexels) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  const std::uint64_t texels =
      std::uint64_t{png_get_image_width(png, info)} * png_get_image_height(png, info);
  // Checked in 64 bits and before any pixel buffer is allocated.
  if (texels > largestTexels) return false;
  png_set_strip_16(png);
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  // Adds opaque alpha only where the image has none.
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Makes the row size below reflect the conversions just requested.
  png_read_update_info(png, info);
  // Read allocates four bytes a texel, so any other row size would not fit its buffer.
  return png_get_rowbytes(png, info) == std::size_t{png_get_image_width(png, info)} * 4;
}

bool ReadImage(png_structp png, png_infop info, png_bytepp rows) {
  // Set anew, because the jump target in ReadHeader died when that function returned.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // Reads on to the end chunk, so a file cut off after its pixels still fails.
  png_read_end(png, info);
  return true;
}

class PngReader {
 public:
  PngReader()
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {}
  ~PngReader() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  std::optional<TexelImage> Read(std::span<const std::uint8_t> bytes, std::uint64_t largestTexels) {
    if (!info_) return std::nullopt;
    // libpng keeps a pointer to this local, so all reading must finish within this call.
    MemorySource source{bytes.data(), bytes.size(), 0};
    png_set_read_fn(png_, &source, ReadFromMemory);
    if (!ReadHeader(png_, info_, largestTexels)) return std::nullopt;
    const png_uint_32 width = png_get_image_width(png_, info_);
    const png_uint_32 height = png_get_image_height(png_, info_);
    std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = rgba.data() + std::size_t{y} * width * 4;
    if (!ReadImage(png_, info_, rows.data())) return std::nullopt;

    TexelImage image{width, height, std::vector<std::uint32_t>(std::size_t{width} * height)};
    for (std::size_t i = 0; i < image.texels.size(); ++i) {
      const std::uint8_t* texel = rgba.data() + i * 4;
      // Bytes R, G, B, A = 10, 20, 30, FF (hex) become 0xFF102030.
      image.texels[i] = std::uint32_t{texel[3]} << 24 | std::uint32_t{texel[0]} << 16 |
                        std::uint32_t{texel[1]} << 8 | texel[2];
    }
    return image;
  }

 private:
  png_structp png_;
  png_infop info_;
};

}  // namespace

std::optional<TexelImage> DecodePng(std::span<const std::uint8_t> bytes,
                                    std::uint64_t largestTexels) {
  // A new reader for each call, as a libpng read struct serves one image.
  return PngReader().Read(bytes, largestTexels);
}
