#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8_device.h"
#include "textures/texture_list.h"

// One loaded image with how the scene draws surfaces that use it.
struct TextureEntry {
  Ref<IDirect3DTexture8> texture;  // none when the image could not be read
  std::uint32_t blendMode = 0;     // 0 opaque, 1 source alpha, 2 source colour, else unchanged
  std::uint32_t alphaRef = 0;      // 0: no alpha test

  // Sets the texture on the stage; without a texture the stage keeps what it had.
  void Bind(IDirect3DDevice8* device, DWORD stage) const;
};

// Every image texture of the show, found by name or by index. A TextureLoadScreen fills it at
// start-up from the list "textures.script"; Shutdown empties it. Textures live in the managed
// pool and survive device resets.
class TextureLibrary {
 public:
  static TextureLibrary& Instance();

  // Files the record's picture (none when it could not be read: the entry still answers
  // look-ups and binds nothing) under its name and, when it has one, its index; a later record
  // of the same name or index takes their look-ups over.
  void Add(const TextureRecord& record, Ref<IDirect3DTexture8> texture);
  const TextureEntry* FindByName(std::string name) const;
  const TextureEntry* FindByIndex(std::int32_t index) const;
  void Shutdown();

 private:
  std::vector<std::unique_ptr<TextureEntry>> entries_;  // owns what the two look-ups refer to
  std::map<std::string, const TextureEntry*> byName_;
  // Only the indices that records name: a record's index of 2 147 483 647 costs one node, where a
  // table of slots up to it would cost 16 GB.
  std::map<std::int32_t, const TextureEntry*> byIndex_;
};
