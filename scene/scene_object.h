#pragma once

#include "stage/display.h"

// What a scene's object lists hold: meshes and flares, owned by their scene.
class SceneObject {
 public:
  virtual ~SceneObject() = default;
  virtual void Draw(float frameTime, Display& display) = 0;
  // False when the object belongs to the blended pass.
  virtual bool IsOpaque() const = 0;
};
