#pragma once

#include <cstdint>
#include <string>

#include "tools/capture/frame_sink.h"

// Writes each picture as FOLDER/frame_<MS>.png, MS zero-padded to seven digits, through
// OutputFile: a picture is replaced only once its new file is whole.
class PngFrameWriter final : public FrameSink {
 public:
  explicit PngFrameWriter(std::string folder) : folder_(std::move(folder)) {}
  void Write(const FramePixels& pixels, std::int32_t time) override;
  // Every picture is complete once written.
  void Finish() override {}

 private:
  std::string folder_;
};

// The file name of the picture of a time.
std::string FrameFileName(std::int32_t time);
