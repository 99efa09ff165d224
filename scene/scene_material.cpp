/*
 * Holds one object's lighting colours and texture and puts them on the device just before the
 * object draws. SetFrom drops the texture, so SetTexture has to come after it. Apply picks the
 * blend factors, but the scene's blended pass switches blending itself on and off.
 */
#include "scene/scene_material.h"

#include "stage/display.h"

namespace {

D3DCOLORVALUE Opaque(const float (&rgb)[3]) { return {rgb[0], rgb[1], rgb[2], 1.0f}; }

}  // namespace

SceneMaterial::SceneMaterial(const D3DCOLORVALUE& color) {
  material_.Diffuse = color;
  material_.Ambient = color;
}

void SceneMaterial::SetFrom(const MaterialRecord& record) {
  material_.Diffuse = Opaque(record.diffuse);
  material_.Ambient = Opaque(record.ambient);
  material_.Specular = Opaque(record.specular);
  material_.Emissive = Opaque(record.emissive);
  material_.Power = record.power;
  texture_ = nullptr;
}

void SceneMaterial::Apply(const SceneFrame& frame) const {
  if (frame.materialOverride) return;
  IDirect3DDevice8* device = frame.display.device();
  if (texture_) {
    if (texture_->blendMode == 1) {
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    } else if (texture_->blendMode == 2) {
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    }
    texture_->Bind(device, 0);
    // An alphaRef of 0 means no alpha test; otherwise pixels with an alpha below it are dropped,
    // by the comparison SceneWorld sets.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, texture_->alphaRef != 0 ? TRUE : FALSE);
    if (texture_->alphaRef != 0) device->SetRenderState(D3DRS_ALPHAREF, texture_->alphaRef);
  } else {
    // Otherwise the texture of the object drawn before would stay bound.
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  }
  device->SetMaterial(&material_);
}
