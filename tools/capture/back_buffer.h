#pragma once

#include "platform/d3d8.h"
#include "tools/capture/frame_sink.h"

// The device's back buffer, locked for reading while this lives.
class BackBufferLock {
 public:
  // Throws std::runtime_error when the back buffer cannot be read.
  explicit BackBufferLock(IDirect3DDevice8* device);
  BackBufferLock(const BackBufferLock&) = delete;
  BackBufferLock& operator=(const BackBufferLock&) = delete;
  ~BackBufferLock();

  const FramePixels& pixels() const { return pixels_; }

 private:
  Ref<IDirect3DSurface8> surface_;
  FramePixels pixels_;
};
