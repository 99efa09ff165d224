#pragma once

#include "scene/scene_shared.h"

// What a scene's object lists hold: meshes and flares, owned by their scene.
class SceneObject {
 public:
  virtual ~SceneObject() = default;
  virtual void Draw(const SceneFrame& frame) = 0;
  // False when the object belongs to the blended pass.
  virtual bool IsOpaque() const = 0;
};
