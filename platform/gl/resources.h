#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d8_device.h"
#include "platform/gl/gl_context.h"

// Counts a resource among the default pool's while it lives.
class DefaultPoolMembership {
 public:
  DefaultPoolMembership(std::shared_ptr<GlContext> context, bool member);
  ~DefaultPoolMembership();
  DefaultPoolMembership(const DefaultPoolMembership&) = delete;
  DefaultPoolMembership& operator=(const DefaultPoolMembership&) = delete;
  const std::shared_ptr<GlContext>& context() const { return context_; }

 private:
  std::shared_ptr<GlContext> context_;
  bool member_;
};

class GlTexture final : public IDirect3DTexture8 {
 public:
  // inPool false: the device's own back buffer, which does not hold up a reset.
  static HRESULT Create(std::shared_ptr<GlContext> context, UINT width, UINT height, UINT levels,
                        DWORD usage, D3DFORMAT format, D3DPOOL pool, bool inPool,
                        IDirect3DTexture8** texture);

  DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  GLuint name() const { return name_; }
  UINT width(UINT level) const { return levels_[level].width; }
  UINT height(UINT level) const { return levels_[level].height; }
  D3DFORMAT format() const { return format_; }

 private:
  struct Level {
    UINT width;
    UINT height;
    bool blank;                         // never unlocked: black, as made
    std::vector<std::uint32_t> texels;  // the level while it is locked, empty otherwise
  };
  GlTexture(std::shared_ptr<GlContext> context, DWORD usage, D3DFORMAT format, D3DPOOL pool,
            bool inPool);
  ~GlTexture() override;

  DefaultPoolMembership membership_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  GLuint name_ = 0;
  std::vector<Level> levels_;
};

// A colour surface (one level of a texture) or a depth-stencil surface.
class GlSurface final : public IDirect3DSurface8 {
 public:
  static GlSurface* ColorLevel(GlTexture* texture, UINT level);
  // inPool false: the device's automatic depth buffer.
  static HRESULT CreateDepth(std::shared_ptr<GlContext> context, UINT width, UINT height,
                             D3DFORMAT format, bool inPool, IDirect3DSurface8** surface);

  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  bool isDepth() const { return renderbuffer_ != 0; }
  GlTexture* texture() const { return texture_.get(); }
  UINT level() const { return level_; }
  GLuint renderbuffer() const { return renderbuffer_; }
  D3DFORMAT format() const { return format_; }
  UINT width() const { return width_; }
  UINT height() const { return height_; }

 private:
  GlSurface(std::shared_ptr<GlContext> context, bool inPool);
  ~GlSurface() override;

  DefaultPoolMembership membership_;
  Ref<GlTexture> texture_;
  UINT level_ = 0;
  GLuint renderbuffer_ = 0;
  D3DFORMAT format_ = D3DFMT_UNKNOWN;
  UINT width_ = 0;
  UINT height_ = 0;
  std::vector<std::uint32_t> readBack_;
  bool readingBack_ = false;  // locked for reading through readBack_
};

// The memory of a vertex or index buffer: a copy the show locks and writes, mirrored into a GL
// buffer at every unlock.
class GlBufferStore {
 public:
  // indices: the store of an index buffer.
  GlBufferStore(std::shared_ptr<GlContext> context, D3DPOOL pool, UINT length, bool indices);
  ~GlBufferStore();
  GlBufferStore(const GlBufferStore&) = delete;
  GlBufferStore& operator=(const GlBufferStore&) = delete;

  HRESULT Lock(UINT offset, UINT size, BYTE** data);
  HRESULT Unlock();
  GLuint name() const { return name_; }
  const std::vector<BYTE>& bytes() const { return bytes_; }

 private:
  DefaultPoolMembership membership_;
  GLenum target_;
  GLuint name_ = 0;
  std::vector<BYTE> bytes_;
  bool locked_ = false;
};

class GlVertexBuffer final : public IDirect3DVertexBuffer8 {
 public:
  GlVertexBuffer(std::shared_ptr<GlContext> context, D3DPOOL pool, UINT length)
      : store_(std::move(context), pool, length, false) {}
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD) override {
    return store_.Lock(offset, size, data);
  }
  HRESULT Unlock() override { return store_.Unlock(); }
  GLuint name() const { return store_.name(); }
  UINT length() const { return static_cast<UINT>(store_.bytes().size()); }

 private:
  GlBufferStore store_;
};

class GlIndexBuffer final : public IDirect3DIndexBuffer8 {
 public:
  GlIndexBuffer(std::shared_ptr<GlContext> context, D3DPOOL pool, UINT length, D3DFORMAT format)
      : store_(std::move(context), pool, length, true), format_(format) {}
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD) override {
    return store_.Lock(offset, size, data);
  }
  HRESULT Unlock() override;

  GLuint name() const { return store_.name(); }
  const BYTE* data() const { return store_.bytes().data(); }
  D3DFORMAT format() const { return format_; }
  UINT indexSize() const { return format_ == D3DFMT_INDEX32 ? 4 : 2; }
  UINT count() const { return static_cast<UINT>(store_.bytes().size()) / indexSize(); }
  // The largest index stored, so that draws can refuse to read past their vertices.
  std::uint32_t maxIndex() const { return maxIndex_; }

 private:
  GlBufferStore store_;
  D3DFORMAT format_;
  std::uint32_t maxIndex_ = 0;
};

// The largest of count indices of the given size (2 or 4 bytes).
std::uint32_t MaxIndex(const void* indices, UINT count, UINT indexSize);
