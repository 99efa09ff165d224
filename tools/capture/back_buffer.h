#pragma once

#include "platform/d3d8_device.h"
#include "stage/render_targets.h"
#include "tools/capture/frame_sink.h"

// The back buffer (slot 0 of the render targets), locked for reading while this lives. Not the
// device's current render target: a frame may end with an off-screen slot selected.
class BackBufferLock {
 public:
  // Throws std::runtime_error when the back buffer cannot be read.
  explicit BackBufferLock(const RenderTargets& targets);
  BackBufferLock(const BackBufferLock&) = delete;
  BackBufferLock& operator=(const BackBufferLock&) = delete;
  ~BackBufferLock();

  const FramePixels& pixels() const { return pixels_; }

 private:
  Ref<IDirect3DSurface8> surface_;
  FramePixels pixels_;
};
