/*
 * Owns each entry through entries_ while both maps hold plain pointers to it. An entry whose name
 * or index is taken over stays in entries_, so pointers from earlier look-ups remain valid until
 * Shutdown.
 */
#include "textures/texture_library.h"

void TextureEntry::Bind(IDirect3DDevice8* device, DWORD stage) const {
  if (texture) device->SetTexture(stage, texture.get());
}

TextureLibrary& TextureLibrary::Instance() {
  static TextureLibrary library;
  return library;
}

void TextureLibrary::Add(const TextureRecord& record, Ref<IDirect3DTexture8> texture) {
  auto entry = std::make_unique<TextureEntry>();
  entry->texture = std::move(texture);
  entry->blendMode = record.blendMode;
  entry->alphaRef = record.alphaRef;
  byName_[record.name] = entry.get();
  if (record.index >= 0) byIndex_[record.index] = entry.get();
  entries_.push_back(std::move(entry));
}

const TextureEntry* TextureLibrary::FindByName(std::string name) const {
  const auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : found->second;
}

const TextureEntry* TextureLibrary::FindByIndex(std::int32_t index) const {
  const auto found = byIndex_.find(index);
  return found == byIndex_.end() ? nullptr : found->second;
}

void TextureLibrary::Shutdown() {
  // The maps are emptied before the entries, so neither ever holds a pointer to a destroyed one.
  byName_.clear();
  byIndex_.clear();
  entries_.clear();
}
