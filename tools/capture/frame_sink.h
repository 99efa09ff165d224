#pragma once

#include <cstdint>

// One drawn picture as the back buffer holds it: rows of 32-bit pixels 0x00RRGGBB (the byte
// order blue, green, red, unused), pitch bytes apart.
struct FramePixels {
  const std::uint8_t* bits = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t pitch = 0;
};

// Where a capture's pictures go. Failures throw std::runtime_error naming the file.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // The picture of a show time; times come in increasing order.
  virtual void Write(const FramePixels& pixels, std::int32_t time) = 0;
  // After the last picture: completes the output. Without it nothing is left half-written.
  virtual void Finish() = 0;
};
