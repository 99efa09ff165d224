#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d8_device.h"
#include "scene/animation_tracks.h"
#include "stage/display.h"

// A scene light: a D3DLIGHT8 set once, whose position (and direction) follow tracks. Lights stay
// set and enabled after the scene's render.
class Light {
 public:
  virtual ~Light() = default;
  // Sets the light into the device at this index and enables it.
  virtual void Apply(float frameTime, DWORD index, Display& display);
  const D3DLIGHT8& light() const { return light_; }
  // The link number of the light's scene record.
  std::int32_t link() const { return link_; }

 protected:
  Light(D3DLIGHTTYPE type, VectorTrack position, const D3DCOLORVALUE& color, std::int32_t link);
  D3DLIGHT8 light_;
  VectorTrack position_;

 private:
  std::int32_t link_;
};

class PointLight final : public Light {
 public:
  PointLight(VectorTrack position, const D3DCOLORVALUE& color, std::int32_t link);
};

// A cone of light aimed from its position towards its target, a point with a track of its own
// (from the spot target record of the same link number); without one it aims at the origin.
// When the target coincides with the light the cone points nowhere and lights nothing.
class SpotLight final : public Light {
 public:
  SpotLight(VectorTrack position, const D3DCOLORVALUE& color, std::int32_t link);
  void Apply(float frameTime, DWORD index, Display& display) override;
  void SetTarget(VectorTrack target) { target_ = std::move(target); }

 private:
  VectorTrack target_{D3DXVECTOR3{0, 0, 0}};
};
