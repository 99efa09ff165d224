#pragma once

#include <cstdint>

#include "scene/scene_world.h"
#include "script/effect.h"

// Plays an animated 3D scene from a scene file in the archive until the scene's duration.
// Parameters: the scene file's name, the fog end (fog is off at 0 or less), the half-size of
// every flare and the fog density. Missing parameters read as an empty name and zeros, so a
// record without a name fails to load with "Damaged data".
//
// SetParam kinds: 0 wireframe, 1 clear colour, 2 fog colour, 3 fog start in percent of the fog
// end, 4 specular, 5 fog mode (1 exponential, 2 squared exponential, else linear); others are
// ignored.
class Scene final : public Effect {
 public:
  Scene(const ParamList& params, const ShowServices& services);
  bool Render(std::int32_t elapsed) override;
  bool Ended(std::int32_t elapsed) const override;
  void SetParam(std::int32_t kind, std::int32_t value) override;
  // The scene's buffers are managed and its textures the library's: nothing to release.
  void OnDeviceLost() override {}

  const SceneWorld& world() const { return world_; }

 private:
  SceneWorld world_;
};
