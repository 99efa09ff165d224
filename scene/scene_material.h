#pragma once

#include "platform/d3d8_device.h"
#include "scene/scene_file.h"
#include "scene/scene_shared.h"
#include "textures/texture_library.h"

// The material and texture state a mesh or flare draws with.
class SceneMaterial {
 public:
  // Diffuse and ambient the colour, nothing else, no texture.
  explicit SceneMaterial(const D3DCOLORVALUE& color);
  // Replaces every field from a material record of the scene file but its texture, which the
  // record names by its number in the texture library: SetTexture gives it.
  void SetFrom(const MaterialRecord& record);
  void SetTexture(const TextureEntry* entry) { texture_ = entry; }
  // A texture whose blend mode is not 0 puts its object in the blended pass.
  bool IsOpaque() const { return texture_ == nullptr || texture_->blendMode == 0; }
  // Leaves the device alone while a wireframe scene draws.
  void Apply(const SceneFrame& frame) const;

  const D3DMATERIAL8& material() const { return material_; }
  const TextureEntry* texture() const { return texture_; }

 private:
  D3DMATERIAL8 material_;
  const TextureEntry* texture_ = nullptr;  // the texture library's
};
