// The device's resources, in this order: helpers (texel upload and download, rectangle bounds);
// the default pool's count; GlTexture (creation, levels, locks); GlSurface (colour levels of
// textures, depth surfaces, descriptions, locks with their read-back); the buffers' common store
// with its locks; index buffers and their largest index.
#include "platform/gl/resources.h"

#include <algorithm>
#include <cstring>

#include "platform/gl/draw_trace.h"
#include "platform/gl/formats.h"
#include "platform/gl/gl_dialect.h"

namespace {

// Unit used for uploads, so that the stage bindings the device keeps on unit 0 stay untouched.
constexpr GLenum kUploadUnit = GL_TEXTURE7;

// Replaces one whole level with width × height texels and reports them to the active trace. The
// context that owns the name must be current.
void Upload(GLuint name, UINT level, UINT width, UINT height, const void* texels) {
  glActiveTexture(kUploadUnit);
  glBindTexture(GL_TEXTURE_2D, name);
  gl_dialect::UploadTexels(static_cast<GLint>(level), static_cast<GLsizei>(width),
                           static_cast<GLsizei>(height), texels);
  // Unit 0 becomes the active one again, or a later bind that names no unit would land on unit 7.
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  if (auto* trace = DrawTrace::Active()) {
    trace->TextureImage(name, static_cast<GLint>(level), static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height), texels);
  }
}

// The level's texels as OpenGL holds them.
void Download(GLuint name, UINT level, UINT width, UINT height, void* texels) {
  glActiveTexture(kUploadUnit);
  glBindTexture(GL_TEXTURE_2D, name);
  gl_dialect::DownloadTexels(name, static_cast<GLint>(level), static_cast<GLsizei>(width),
                             static_cast<GLsizei>(height), texels);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

// Right and bottom are exclusive, so a rectangle may be empty or reach width and height. The sign
// and order tests come first: they leave right and bottom at 0 or more, so that the casts to UINT
// cannot turn a negative edge into a huge one.
bool RectInside(const RECT& rect, UINT width, UINT height) {
  return rect.left >= 0 && rect.top >= 0 && rect.left <= rect.right && rect.top <= rect.bottom &&
         static_cast<UINT>(rect.right) <= width && static_cast<UINT>(rect.bottom) <= height;
}

}  // namespace

// context_ is declared before member_, so the test sees the pointer already moved in. A null
// context, as the colour surfaces pass, is not counted.
DefaultPoolMembership::DefaultPoolMembership(std::shared_ptr<GlContext> context, bool member)
    : context_(std::move(context)), member_(member && context_) {
  if (member_) ++context_->defaultPoolResources;
  // The resource classes hold their membership as their first member, so the context is current
  // before they make any GL object.
  if (context_) context_->MakeCurrent();
}

DefaultPoolMembership::~DefaultPoolMembership() {
  if (member_) --context_->defaultPoolResources;
  if (context_) context_->MakeCurrent();
}

HRESULT GlTexture::Create(std::shared_ptr<GlContext> context, UINT width, UINT height, UINT levels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool, bool inPool,
                          IDirect3DTexture8** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  const auto limit = static_cast<UINT>(context->maxTextureSize());
  if (width == 0 || height == 0 || width > limit || height > limit || !IsTextureFormat(format)) {
    return D3DERR_INVALIDCALL;
  }
  if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  // Counts the levels down to 1 × 1, the shorter side staying at 1 once there: 8 × 2, 4 × 1, 2 ×
  // 1, 1 × 1 makes a chain of 4.
  UINT chain = 1;
  for (UINT w = width, h = height; w > 1 || h > 1;
       w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
    ++chain;
  }
  // With that chain of 4, a request for 0 gives all 4 levels, 2 gives 2, and 9 is cut to 4.
  levels = levels == 0 ? chain : std::min(levels, chain);

  auto* made = new GlTexture(std::move(context), usage, format, pool, inPool);
  glGenTextures(1, &made->name_);
  for (UINT level = 0; level < levels; ++level) {
    // Fresh textures start transparent black, render targets included.
    const std::vector<std::uint32_t> zero(static_cast<size_t>(width) * height, 0);
    Upload(made->name_, level, width, height, zero.data());
    // Stored before the halving below, which turns width and height into the next level's size.
    made->levels_.push_back({width, height, true, {}});
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
  }
  glActiveTexture(kUploadUnit);
  glBindTexture(GL_TEXTURE_2D, made->name_);
  // OpenGL otherwise expects levels down to 1 × 1, and a chain cut short would count as incomplete
  // under a mipmapping filter and not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
  // Formats without alpha read as opaque whatever their fourth byte holds.
  if (format == D3DFMT_X8R8G8B8) gl_dialect::IgnoreAlpha();
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  if (auto* trace = DrawTrace::Active()) {
    trace->TextureParams(made->name_, static_cast<GLint>(levels - 1), format == D3DFMT_X8R8G8B8);
  }
  *texture = made;
  return D3D_OK;
}

GlTexture::GlTexture(std::shared_ptr<GlContext> context, DWORD usage, D3DFORMAT format,
                     D3DPOOL pool, bool inPool)
    : membership_(std::move(context), inPool && pool == D3DPOOL_DEFAULT),
      usage_(usage),
      format_(format),
      pool_(pool) {}

GlTexture::~GlTexture() {
  glDeleteTextures(1, &name_);
  if (auto* trace = DrawTrace::Active()) trace->TextureDeleted(name_);
}

HRESULT GlTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= levels_.size() || !desc) return D3DERR_INVALIDCALL;
  *desc = {format_, usage_, pool_, levels_[level].width, levels_[level].height};
  return D3D_OK;
}

HRESULT GlTexture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  *surface = GlSurface::ColorLevel(this, level);
  return D3D_OK;
}

// A lock works on a copy in system memory: the first one fills texels, and UnlockRect uploads and
// drops them, so texels that are not empty mark the level as locked. Render targets are refused
// here; GlSurface::LockRect reads those back.
HRESULT GlTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (level >= levels_.size() || !locked || (usage_ & D3DUSAGE_RENDERTARGET)) {
    return D3DERR_INVALIDCALL;
  }
  Level& data = levels_[level];
  const RECT whole{0, 0, static_cast<LONG>(data.width), static_cast<LONG>(data.height)};
  const RECT area = rect ? *rect : whole;
  if (!RectInside(area, data.width, data.height)) return D3DERR_INVALIDCALL;
  // A level already locked keeps its copy, so that a second lock does not overwrite what was
  // written since the first.
  if (data.texels.empty()) {
    data.texels.resize(static_cast<size_t>(data.width) * data.height);
    // A level never filled is black, as made: nothing to read back (the loaders' case).
    if (!data.blank) Download(name_, level, data.width, data.height, data.texels.data());
  }
  locked->Pitch = static_cast<INT>(data.width * 4);
  // The offset counts texels, not bytes: on a level 8 wide, a rectangle at left 3, top 2 starts 2
  // * 8 + 3 = 19 texels in, which is 76 bytes. The pitch stays that of the full row, 32 bytes.
  locked->pBits = data.texels.data() + static_cast<size_t>(area.top) * data.width + area.left;
  return D3D_OK;
}

HRESULT GlTexture::UnlockRect(UINT level) {
  if (level >= levels_.size() || levels_[level].texels.empty()) return D3DERR_INVALIDCALL;
  Level& data = levels_[level];
  // The whole level goes up, whatever rectangle was locked and even if nothing was written,
  // because the lock keeps neither its rectangle nor its flags.
  Upload(name_, level, data.width, data.height, data.texels.data());
  data.blank = false;
  // OpenGL keeps the texels from here on: a second copy of every texture would only cost memory.
  std::vector<std::uint32_t>().swap(data.texels);
  return D3D_OK;
}

GlSurface* GlSurface::ColorLevel(GlTexture* texture, UINT level) {
  // A texture's surfaces are parts of it: they do not count on their own at a reset.
  auto* surface = new GlSurface(nullptr, false);
  surface->texture_ = Ref<GlTexture>::Share(texture);
  surface->level_ = level;
  surface->format_ = texture->format();
  surface->width_ = texture->width(level);
  surface->height_ = texture->height(level);
  return surface;
}

HRESULT GlSurface::CreateDepth(std::shared_ptr<GlContext> context, UINT width, UINT height,
                               D3DFORMAT format, bool inPool, IDirect3DSurface8** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  const GLenum internal = DepthFormatInternal(format);
  const auto limit = static_cast<UINT>(context->maxTextureSize());
  if (!internal || width == 0 || height == 0 || width > limit || height > limit) {
    return D3DERR_INVALIDCALL;
  }
  auto* made = new GlSurface(std::move(context), inPool);
  glGenRenderbuffers(1, &made->renderbuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, made->renderbuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, internal, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (auto* trace = DrawTrace::Active()) {
    trace->Renderbuffer(made->renderbuffer_, internal, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
  }
  made->format_ = format;
  made->width_ = width;
  made->height_ = height;
  *surface = made;
  return D3D_OK;
}

GlSurface::GlSurface(std::shared_ptr<GlContext> context, bool inPool)
    : membership_(std::move(context), inPool) {}

GlSurface::~GlSurface() {
  // A colour level has no renderbuffer: its pixels belong to the texture.
  if (!renderbuffer_) return;
  glDeleteRenderbuffers(1, &renderbuffer_);
  if (auto* trace = DrawTrace::Active()) trace->RenderbufferDeleted(renderbuffer_);
}

HRESULT GlSurface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  if (texture_) return texture_->GetLevelDesc(level_, desc);
  *desc = {format_, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, width_, height_};
  return D3D_OK;
}

// Tries the texture's own lock first, which serves ordinary textures for reading and writing.
// Render targets are refused there and get a read-only copy in readBack_ instead. Depth surfaces
// have no texture_ and cannot be locked.
HRESULT GlSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!texture_ || !locked) return D3DERR_INVALIDCALL;
  if (SUCCEEDED(texture_->LockRect(level_, locked, rect, flags))) return D3D_OK;
  // A bad rectangle on an ordinary texture also gets this far when the lock is read-only;
  // RectInside below turns it down again.
  if (!(flags & D3DLOCK_READONLY)) return D3DERR_INVALIDCALL;
  const RECT whole{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
  const RECT area = rect ? *rect : whole;
  if (!RectInside(area, width_, height_)) return D3DERR_INVALIDCALL;

  // A render target: read its pixels through a framebuffer of its own.
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->name(),
                         static_cast<GLint>(level_));
  // Kept from one read-back to the next: a capture reads the back buffer every frame, and the
  // pixels are all overwritten.
  readBack_.resize(static_cast<size_t>(width_) * height_);
  // Tells UnlockRect that there is nothing to upload: whatever the caller writes into readBack_
  // does not reach the texture.
  readingBack_ = true;
  gl_dialect::ReadTexels(static_cast<GLsizei>(width_), static_cast<GLsizei>(height_),
                         readBack_.data());
  if (auto* trace = DrawTrace::Active()) {
    trace->ReadBack(texture_->name(), static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
  }
  // Puts back the binding found on entry, so that a read-back in the middle of a frame leaves the
  // read framebuffer as it was.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
  glDeleteFramebuffers(1, &framebuffer);
  if (format_ == D3DFMT_X8R8G8B8) {
    // The fourth byte means nothing in this format, so callers get it as opaque: 0x00123456
    // becomes 0xFF123456.
    for (auto& texel : readBack_) texel |= 0xFF000000u;
  }
  locked->Pitch = static_cast<INT>(width_ * 4);
  locked->pBits = readBack_.data() + static_cast<size_t>(area.top) * width_ + area.left;
  return D3D_OK;
}

HRESULT GlSurface::UnlockRect() {
  if (!texture_) return D3DERR_INVALIDCALL;
  if (readingBack_) {
    readingBack_ = false;
    return D3D_OK;
  }
  return texture_->UnlockRect(level_);
}

GlBufferStore::GlBufferStore(std::shared_ptr<GlContext> context, D3DPOOL pool, UINT length,
                             bool indices)
    : membership_(std::move(context), pool == D3DPOOL_DEFAULT),
      target_(gl_dialect::BufferFillTarget(indices)),
      bytes_(length) {
  glGenBuffers(1, &name_);
  glBindBuffer(target_, name_);
  // bytes_ starts zero-filled, and the GL buffer with it. Its size does not change afterwards,
  // which lets Unlock refill the same storage and keeps the pointers from Lock valid.
  glBufferData(target_, static_cast<GLsizeiptr>(length), bytes_.data(), GL_STATIC_DRAW);
  glBindBuffer(target_, 0);
  if (auto* trace = DrawTrace::Active()) trace->BufferData(name_, length, bytes_.data());
}

GlBufferStore::~GlBufferStore() {
  glDeleteBuffers(1, &name_);
  if (auto* trace = DrawTrace::Active()) trace->BufferDeleted(name_);
}

HRESULT GlBufferStore::Lock(UINT offset, UINT size, BYTE** data) {
  if (!data || locked_ || offset > bytes_.size()) return D3DERR_INVALIDCALL;
  // Size 0 skips this test and gives the memory from offset on. The length minus offset cannot go
  // below zero after the check above, while offset + size could wrap around: of 100 bytes, offset
  // 60 leaves at most 40.
  if (size != 0 && size > bytes_.size() - offset) return D3DERR_INVALIDCALL;
  locked_ = true;
  *data = bytes_.data() + offset;
  return D3D_OK;
}

HRESULT GlBufferStore::Unlock() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  glBindBuffer(target_, name_);
  // The copy goes up whole, since Lock does not keep the range it gave out.
  glBufferSubData(target_, 0, static_cast<GLsizeiptr>(bytes_.size()), bytes_.data());
  glBindBuffer(target_, 0);
  if (auto* trace = DrawTrace::Active())
    trace->BufferSubData(name_, 0, bytes_.size(), bytes_.data());
  return D3D_OK;
}

HRESULT GlIndexBuffer::Unlock() {
  const HRESULT result = store_.Unlock();
  // The indices are written under a lock, so a scan at each unlock spares the draws one. Until the
  // first unlock, maxIndex_ is 0, which fits the zero-filled store.
  if (SUCCEEDED(result)) maxIndex_ = MaxIndex(store_.bytes().data(), count(), indexSize());
  return result;
}

// Gives 0 for no indices, the same as for indices that are all 0. A size other than 2 is read as 4
// bytes.
std::uint32_t MaxIndex(const void* indices, UINT count, UINT indexSize) {
  std::uint32_t largest = 0;
  const auto* bytes = static_cast<const BYTE*>(indices);
  for (UINT i = 0; i < count; ++i) {
    std::uint32_t value = 0;
    if (indexSize == 2) {
      std::uint16_t small;
      // Copied out bytewise, as the caller's pointer need not be aligned for the index type.
      std::memcpy(&small, bytes + i * 2, 2);
      value = small;
    } else {
      std::memcpy(&value, bytes + i * 4, 4);
    }
    largest = std::max(largest, value);
  }
  return largest;
}
