/*
 * Turns the archive's texture list into Direct3D textures and presents a progress bar between
 * images. Load keeps each entry in entries_ and files plain pointers to it in the two maps, which
 * the look-ups read. Those pointers hold until Clear or the library's end. The bar draws through
 * the shared display and render targets, so the device must exist before Load is called.
 */
#include "textures/texture_library.h"

#include <array>
#include <cstring>

#include "platform/d3dx8.h"
#include "script/param.h"
#include "textures/texture_list.h"

namespace {

// The member order and size must match kBarVertexFormat: a position already in screen coordinates,
// then the diffuse colour.
struct BarVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
constexpr DWORD kBarVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr D3DCOLOR kFrameColor = 0x777777;
constexpr D3DCOLOR kBarColor = 0xAAAAAA;

// Two triangles: (left, top), (left, bottom), (right, top) and (right, bottom), (left, bottom),
// (right, top).
void PutRectangle(BarVertex* out, float left, float top, float right, float bottom,
                  D3DCOLOR color) {
  const std::array<std::pair<float, float>, 6> corners = {
      {{left, top}, {left, bottom}, {right, top}, {right, bottom}, {left, bottom}, {right, top}}};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    out[i] = {corners[i].first, corners[i].second, 1.0f, 1.0f, color};
  }
}

}  // namespace

void TextureEntry::Bind(IDirect3DDevice8* device, DWORD stage) const {
  if (texture) device->SetTexture(stage, texture.get());
}

TextureLibrary& TextureLibrary::Instance() {
  static TextureLibrary library(Display::Instance(), RenderTargets::Instance());
  return library;
}

void TextureLibrary::Load(Archive& archive) {
  ByteBuffer script;
  archive.Load("textures.script", script);
  // Shows an empty bar before the first image is decoded.
  DrawLoadingBar(0.0f);
  IDirect3DDevice8* device = display_.device();
  const TextureList list = ReadTextureList(script);
  for (std::size_t i = 0; i < list.records.size(); ++i) {
    const TextureRecord& record = list.records[i];
    // The archive is asked for the name up to a zero byte; the library files all of it.
    ByteBuffer image;
    // A record whose image cannot be loaded gets no entry, so looking it up gives null, but the
    // bar still moves on.
    if (archive.Load(UpToFirstZero(record.name), image)) {
      auto entry = std::make_unique<TextureEntry>();
      // Without a texture the entry still answers look-ups; it just binds nothing.
      D3DXCreateTextureFromFileInMemoryEx(
          device, image.data(), static_cast<UINT>(image.size()), D3DX_DEFAULT, D3DX_DEFAULT,
          D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
          record.colorKey, nullptr, nullptr, entry->texture.Receive());
      entry->blendMode = record.blendMode;
      entry->alphaRef = record.alphaRef;
      // A repeated name or index makes the later record win; the earlier entry stays owned by
      // entries_.
      byName_[record.name] = entry.get();
      if (record.index >= 0) byIndex_[record.index] = entry.get();
      // Moving the pointer does not move the entry, so the addresses filed above stay valid, even
      // when the vector grows.
      entries_.push_back(std::move(entry));
    }
    // Progress counts bytes of the list, not images: with records at 0 and 40 in a list of 80
    // bytes, the bar stands at 0.5 after the first.
    const std::size_t next = i + 1 < list.records.size() ? list.records[i + 1].offset : list.end;
    DrawLoadingBar(static_cast<float>(next) / static_cast<float>(script.size()));
  }
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0);
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

const TextureEntry* TextureLibrary::FindByName(std::string name) const {
  const auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : found->second;
}

const TextureEntry* TextureLibrary::FindByIndex(std::int32_t index) const {
  const auto found = byIndex_.find(index);
  return found == byIndex_.end() ? nullptr : found->second;
}

// Pointers handed out by the look-ups dangle after this.
void TextureLibrary::Clear() {
  byName_.clear();
  byIndex_.clear();
  entries_.clear();
}

void TextureLibrary::DrawLoadingBar(float progress) {
  targets_.ArmClears();
  targets_.Select(0, 0);
  const D3DVIEWPORT8& viewport = targets_.Slot(0).viewport;
  const auto x = static_cast<float>(viewport.X);
  const auto width = static_cast<float>(viewport.Width);
  const auto cy = static_cast<float>(viewport.Y + (viewport.Height >> 1));

  IDirect3DDevice8* device = display_.device();
  device->BeginScene();
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_DITHERENABLE, TRUE);

  // In a 640x480 viewport at the origin, the frame spans y 225 to 255 and the bar starts at x 4.
  // At progress 0.5 it ends at 4 + 632 * 0.5 = 320, and at 1 it ends at 636.
  std::array<BarVertex, 12> vertices;
  PutRectangle(&vertices[0], x + 0.01f, cy - 15, x + width - 0.01f, cy + 15, kFrameColor);
  PutRectangle(&vertices[6], x + 4, cy - 11, x + 4 + (width - 8) * progress, cy + 11, kBarColor);
  device->SetVertexShader(kBarVertexFormat);
  // With the depth test off, draw order decides what is on top, so the frame's two triangles must
  // come before the bar's.
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 4, vertices.data(), sizeof(BarVertex));

  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
  display_.ReadEventsWhileLoading();
}
