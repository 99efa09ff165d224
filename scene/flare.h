#pragma once

#include "scene/animation_tracks.h"
#include "scene/scene_material.h"
#include "scene/scene_object.h"

// A glow: a square that always faces the camera, centred on an animated point, lit like any
// other object and depth-tested like all scene geometry.
class Flare final : public SceneObject {
 public:
  Flare(VectorTrack position, float size, SceneMaterial material);
  void Draw(const SceneFrame& frame) override;
  bool IsOpaque() const override { return material_.IsOpaque(); }

 private:
  VectorTrack position_;
  float halfWidth_;
  float halfHeight_;
  SceneMaterial material_;
};
