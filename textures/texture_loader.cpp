#include "textures/texture_loader.h"

#include "platform/d3dx8.h"
#include "script/param.h"

TextureLoader::TextureLoader(Display& display, Archive& archive, TextureLibrary& library)
    : display_(display), archive_(archive), library_(library) {
  archive_.Load("textures.script", script_);
  list_ = ReadTextureList(script_);
}

void TextureLoader::Step() {
  const TextureRecord& record = list_.records[next_++];
  // The archive is asked for the name up to a zero byte; the library files all of it.
  ByteBuffer image;
  if (!archive_.Load(UpToFirstZero(record.name), image)) return;
  Ref<IDirect3DTexture8> texture;
  D3DXCreateTextureFromFileInMemoryEx(
      display_.device(), image.data(), static_cast<UINT>(image.size()), D3DX_DEFAULT, D3DX_DEFAULT,
      D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
      record.colorKey, nullptr, nullptr, texture.Receive());
  library_.Add(record, std::move(texture));
}

float TextureLoader::Progress() const {
  if (next_ == 0) return 0.0f;
  const std::size_t walked = next_ < list_.records.size() ? list_.records[next_].offset : list_.end;
  return static_cast<float>(walked) / static_cast<float>(script_.size());
}
