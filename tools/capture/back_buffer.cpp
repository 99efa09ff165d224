/*
 * Gives a view of the back buffer's pixels that points into the locked surface, so it must not be
 * used after the lock is gone.
 */
#include "tools/capture/back_buffer.h"

#include <stdexcept>

BackBufferLock::BackBufferLock(const RenderTargets& targets)
    : surface_(Ref<IDirect3DSurface8>::Share(targets.Slot(0).colorSurface.get())) {
  D3DSURFACE_DESC desc;
  D3DLOCKED_RECT locked;
  if (!surface_ || FAILED(surface_->GetDesc(&desc)) ||
      FAILED(surface_->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    throw std::runtime_error("cannot read the drawn picture");
  }
  pixels_ = {static_cast<const std::uint8_t*>(locked.pBits), desc.Width, desc.Height, locked.Pitch};
}

// Runs only if the constructor succeeded, so the surface is locked here.
BackBufferLock::~BackBufferLock() { surface_->UnlockRect(); }
