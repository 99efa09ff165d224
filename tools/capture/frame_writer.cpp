#include "tools/capture/frame_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/picture_file.h"
#include "tools/common/file_io.h"

std::string FrameFileName(std::int32_t time) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%07d.png", static_cast<int>(time));
  return name;
}

void PngFrameWriter::Write(const FramePixels& pixels, std::int32_t time) {
  const std::string name = FrameFileName(time), path = folder_ + "/" + name;
  // The picture is encoded whole before its file is made, and the back buffer's alpha is not
  // part of it.
  std::vector<std::uint8_t> png;
  try {
    png = EncodePicture(
        {pixels.bits, pixels.width, pixels.height, static_cast<UINT>(pixels.pitch), false},
        PictureFormat::Png);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error("cannot write " + path + ": " + error.what());
  }
  FolderFile file(opened_.get(), name, path);
  if (!WriteAll(file.descriptor(), png)) {
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  }
  file.Commit();
}
