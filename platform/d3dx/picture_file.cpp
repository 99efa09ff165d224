/*
 * Encodes rows of 32-bit texels as a BMP, PNG or JPEG file in memory. BMP goes through an SDL
 * surface laid over the texels, while the PNG and JPEG writers are fed one converted row at a
 * time. Errors in those two libraries jump back into the small step method that was running, which
 * returns false, and Write turns that into an exception with the library's message. Each writer
 * object serves a single Write, header first, then the rows, then the end.
 */
#include "platform/picture_file.h"

#include <SDL2/SDL.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The pitch is in bytes and may exceed the width's four bytes a texel, so the step is made on a
// byte pointer before the cast.
const std::uint32_t* Row(const TexelRows& rows, UINT y) {
  return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rows.bits) +
                                                std::size_t{y} * rows.pitch);
}

// One row as 8-bit R, G, B (and A) samples, the order of the PNG and JPEG libraries.
void ToSamples(const TexelRows& rows, UINT y, bool alpha, std::vector<std::uint8_t>& samples) {
  const std::uint32_t* texels = Row(rows, y);
  // Clearing keeps the capacity, so one buffer serves all rows without a new allocation for each.
  samples.clear();
  for (UINT x = 0; x < rows.width; ++x) {
    const std::uint32_t texel = texels[x];
    // A texel of 0x80112233 gives 11, 22, 33, and then 80 when alpha is asked for.
    samples.insert(samples.end(),
                   {static_cast<std::uint8_t>(texel >> 16), static_cast<std::uint8_t>(texel >> 8),
                    static_cast<std::uint8_t>(texel)});
    if (alpha) samples.push_back(static_cast<std::uint8_t>(texel >> 24));
  }
}

// SDL writes the BMP headers after the pixels, seeking back: the file goes to a buffer of the
// largest size it can take.
Bytes EncodeBmp(const TexelRows& rows) {
  // The surface borrows the caller's texels without copying them; the const is cast away for SDL's
  // signature, and saving only reads them.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<void*>(rows.bits), static_cast<int>(rows.width), static_cast<int>(rows.height), 32,
      static_cast<int>(rows.pitch), rows.alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888);
  if (surface == nullptr) throw std::runtime_error(SDL_GetError());
  // 256 bytes leave room for the headers, and each row takes at most 4 bytes a texel plus 3 of
  // padding: 10 by 2 texels reserve 256 + 2 * 43 = 342.
  Bytes bytes(256 + std::size_t{rows.height} * (std::size_t{rows.width} * 4 + 3));
  SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
  const bool saved = out != nullptr && SDL_SaveBMP_RW(surface, out, 0) == 0;
  // The position after saving is the file's length, so it must be read before the stream is
  // closed.
  if (saved) bytes.resize(static_cast<std::size_t>(SDL_RWtell(out)));
  if (out != nullptr) SDL_RWclose(out);
  SDL_FreeSurface(surface);
  if (!saved) throw std::runtime_error(SDL_GetError());
  return bytes;
}

// The pointer is the one Write gave to png_set_write_fn, its local buffer.
void AppendPng(png_structp png, png_bytep data, png_size_t size) {
  auto* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + size);
}
// The bytes are already in the buffer, so there is nothing to flush.
void FlushPng(png_structp) {}

// libpng requires that its error handler does not return. The message is kept in the writer's
// error_, then control goes to the setjmp of the running step.
[[noreturn]] void FailPng(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}
// Warnings are dropped and encoding goes on.
void IgnorePng(png_structp, png_const_charp) {}

class PngWriter {
 public:
  // libpng keeps the address of error_, so the writer must stay where it was made, and error_ is
  // declared before png_ to exist by then.
  PngWriter()
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &error_, FailPng, IgnorePng)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {}
  ~PngWriter() { png_destroy_write_struct(&png_, info_ ? &info_ : nullptr); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  Bytes Write(const TexelRows& rows) {
    if (!info_) throw std::runtime_error("out of memory");
    Bytes bytes;
    std::vector<std::uint8_t> samples;
    png_set_write_fn(png_, &bytes, AppendPng, FlushPng);
    if (!WriteHeader(rows)) throw std::runtime_error(error_);
    for (UINT y = 0; y < rows.height; ++y) {
      ToSamples(rows, y, rows.alpha, samples);
      if (!WriteRow(samples.data())) throw std::runtime_error(error_);
    }
    if (!WriteEnd()) throw std::runtime_error(error_);
    return bytes;
  }

 private:
  // The steps that libpng may end with a long jump; they hold only plain values, so that the
  // jump skips no destructor.
  bool WriteHeader(const TexelRows& rows) {
    // Each step sets the jump target anew, because jumping into a function that has already
    // returned is undefined.
    if (setjmp(png_jmpbuf(png_))) return false;
    png_set_IHDR(png_, info_, rows.width, rows.height, 8,
                 rows.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png_, info_);
    return true;
  }
  bool WriteRow(png_bytep samples) {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_write_row(png_, samples);
    return true;
  }
  bool WriteEnd() {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_write_end(png_, nullptr);
    return true;
  }

  std::string error_;
  png_structp png_;
  png_infop info_;
};

// libjpeg reports an error through a callback that must not return: it jumps back to the step
// that failed, as libpng does.
struct JpegErrors {
  // Must stay the first member: FailJpeg casts the library's pointer to it back to the whole
  // struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void FailJpeg(j_common_ptr jpeg) {
  auto* errors = reinterpret_cast<JpegErrors*>(jpeg->err);
  jpeg->err->format_message(jpeg, errors->message);
  std::longjmp(errors->jump, 1);
}

class JpegWriter {
 public:
  JpegWriter() {
    // Set before jpeg_create_compress, which can itself report an error. The standard error_exit
    // would end the process, so it is replaced after jpeg_std_error has filled the table.
    compress_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = FailJpeg;
  }
  // Also for a compressor that was never made: its memory manager is then null.
  ~JpegWriter() {
    jpeg_destroy_compress(&compress_);
    std::free(out_);
  }
  JpegWriter(const JpegWriter&) = delete;
  JpegWriter& operator=(const JpegWriter&) = delete;

  Bytes Write(const TexelRows& rows, bool progressive, int quality) {
    if (!Start(rows, progressive, quality)) throw std::runtime_error(errors_.message);
    std::vector<std::uint8_t> samples;
    for (UINT y = 0; y < rows.height; ++y) {
      ToSamples(rows, y, false, samples);
      if (!WriteRow(samples.data())) throw std::runtime_error(errors_.message);
    }
    if (!Finish()) throw std::runtime_error(errors_.message);
    return Bytes(out_, out_ + size_);
  }

 private:
  // The steps that may jump back; they hold only plain values.
  bool Start(const TexelRows& rows, bool progressive, int quality) {
    if (setjmp(errors_.jump)) return false;
    jpeg_create_compress(&compress_);
    // With a null pointer and size 0 the library allocates the buffer itself and enlarges it as
    // needed. The final address and length are stored by jpeg_finish_compress, so Write reads them
    // after Finish.
    jpeg_mem_dest(&compress_, &out_, &size_);
    compress_.image_width = rows.width;
    compress_.image_height = rows.height;
    compress_.input_components = 3;
    compress_.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; quality and progression
    // come after, or the defaults would overwrite them.
    jpeg_set_defaults(&compress_);
    jpeg_set_quality(&compress_, quality, TRUE);
    if (progressive) jpeg_simple_progression(&compress_);
    jpeg_start_compress(&compress_, TRUE);
    return true;
  }
  bool WriteRow(JSAMPROW row) {
    if (setjmp(errors_.jump)) return false;
    jpeg_write_scanlines(&compress_, &row, 1);
    return true;
  }
  bool Finish() {
    if (setjmp(errors_.jump)) return false;
    jpeg_finish_compress(&compress_);
    return true;
  }

  jpeg_compress_struct compress_{};
  JpegErrors errors_{};
  unsigned char* out_ = nullptr;
  unsigned long size_ = 0;
};

}  // namespace

// Quality matters for the two JPEG formats alone. The throw after the switch is reached by a value
// outside the enumeration.
std::vector<std::uint8_t> EncodePicture(const TexelRows& rows, PictureFormat format, int quality) {
  switch (format) {
    case PictureFormat::Bmp:
      return EncodeBmp(rows);
    case PictureFormat::Png:
      return PngWriter().Write(rows);
    case PictureFormat::Jpeg:
    case PictureFormat::ProgressiveJpeg:
      return JpegWriter().Write(rows, format == PictureFormat::ProgressiveJpeg, quality);
  }
  throw std::logic_error("no such picture format");
}
