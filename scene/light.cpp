/*
 * Holds a light description whose fixed fields are filled by the constructors. Apply refreshes the
 * position from its track, hands the whole structure to the device and enables that index. A
 * spotlight adds a direction taken from two tracks.
 */
#include "scene/light.h"

#include "scene/scene_shared.h"

namespace {

// Inner and outer cone of the same size.
constexpr float kSpotCone = 0.785398f;

}  // namespace

Light::Light(D3DLIGHTTYPE type, VectorTrack position, const D3DCOLORVALUE& color, std::int32_t link)
    : position_(std::move(position)), link_(link) {
  light_.Type = type;
  light_.Diffuse = {color.r, color.g, color.b, 1.0f};
  light_.Specular = {1.0f, 1.0f, 1.0f, 0.0f};
  light_.Ambient = {color.r, color.g, color.b, 1.0f};
  light_.Direction = {0, 0, 0};
  light_.Range = kMaxRange;
  light_.Attenuation0 = 1.0f;
}

void Light::Apply(float frameTime, DWORD index, Display& display) {
  light_.Position = position_.Evaluate(frameTime);
  display.device()->SetLight(index, &light_);
  display.device()->LightEnable(index, TRUE);
}

PointLight::PointLight(VectorTrack position, const D3DCOLORVALUE& color, std::int32_t link)
    : Light(D3DLIGHT_POINT, std::move(position), color, link) {}

SpotLight::SpotLight(VectorTrack position, const D3DCOLORVALUE& color, std::int32_t link)
    : Light(D3DLIGHT_SPOT, std::move(position), color, link) {
  // Theta equals Phi, so no band is left between the cones for Falloff to shape: the cone, 45
  // degrees across, ends in a hard edge.
  light_.Falloff = 1.0f;
  light_.Theta = kSpotCone;
  light_.Phi = kSpotCone;
}

void SpotLight::Apply(float frameTime, DWORD index, Display& display) {
  const D3DXVECTOR3 from = position_.Evaluate(frameTime);
  const D3DXVECTOR3 to = target_.Evaluate(frameTime);
  light_.Direction = {to.x - from.x, to.y - from.y, to.z - from.z};
  // This comes last because SetLight passes on the direction as it stands at that moment.
  Light::Apply(frameTime, index, display);
}
