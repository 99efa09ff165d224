/*
 * Decodes a whole picture file and picks one texel, turning exceptions into test failures.
 */
#include "support/png_pixels.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/d3dx/texture_image.h"
#include "tools/common/file_io.h"

std::uint32_t PngPixel(const std::string& path, int x, int y) {
  std::optional<TexelImage> image;
  try {
    const std::vector<std::uint8_t> file = ReadWholeFile(path);
    image = DecodeImageFile(file.data(), static_cast<UINT>(file.size()));
  } catch (const std::exception& error) {
    ADD_FAILURE() << error.what();
  }
  EXPECT_TRUE(image) << path;
  if (!image) return 0xDEADBEEF;
  // The mask drops the top byte; x and y must lie inside the picture.
  return image->texels[static_cast<std::size_t>(y) * image->width + x] & 0xFFFFFF;
}
