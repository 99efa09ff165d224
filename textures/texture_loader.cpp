#include "textures/texture_loader.h"

#include "script/param.h"

namespace {
constexpr D3DFORMAT kFormat = D3DFMT_A8R8G8B8;
}  // namespace

TextureLoader::TextureLoader(Display& display, Archive& archive, TextureLibrary& library)
    : display_(display),
      archive_(archive),
      library_(library),
      decoder_(D3DXMaxTextureSize(display.device()), kFormat) {
  archive_.Load("textures.script", script_);
  list_ = ReadTextureList(script_);
}

void TextureLoader::ReadAhead() {
  const std::size_t end = std::min(list_.records.size(), next_ + decoder_.window());
  while (inArchive_.size() < end) {
    const TextureRecord& record = list_.records[inArchive_.size()];
    // The archive is asked for the name up to a zero byte; the library files all of it.
    ByteBuffer image;
    const bool found = archive_.Load(UpToFirstZero(record.name), image);
    if (found) decoder_.Submit(inArchive_.size(), std::move(image), record.colorKey);
    inArchive_.push_back(found);
  }
}

void TextureLoader::Step() {
  ReadAhead();
  const std::size_t number = next_++;
  if (!inArchive_[number]) return;
  // Without a texture the entry still answers look-ups; it just binds nothing.
  Ref<IDirect3DTexture8> texture;
  D3DXTexturePicture picture;
  if (decoder_.Take(number, picture)) {
    D3DXCreateTextureFromPicture(display_.device(), picture, 0, D3DPOOL_MANAGED, texture.Receive());
  }
  library_.Add(list_.records[number], std::move(texture));
}

float TextureLoader::Progress() const {
  if (next_ == 0) return 0.0f;
  const std::size_t walked = next_ < list_.records.size() ? list_.records[next_].offset : list_.end;
  return static_cast<float>(walked) / static_cast<float>(script_.size());
}
