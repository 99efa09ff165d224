#pragma once

#include <cstdint>
#include <string>

#include "tools/capture/frame_sink.h"
#include "tools/common/folder_file.h"

// Writes each picture as FOLDER/frame_<MS>.png, MS zero-padded to seven digits, as a FolderFile:
// a picture is replaced only once its new file is whole, and a link of its name is replaced
// rather than written through.
class PngFrameWriter final : public FrameSink {
 public:
  // Opens the folder, making it when missing; throws std::runtime_error naming it.
  explicit PngFrameWriter(std::string folder)
      : folder_(std::move(folder)), opened_(OpenOutputFolder(folder_)) {}
  void Write(const FramePixels& pixels, std::int32_t time) override;
  // Every picture is complete once written.
  void Finish() override {}

 private:
  std::string folder_;
  OpenDescriptor opened_;
};

// The file name of the picture of a time.
std::string FrameFileName(std::int32_t time);
