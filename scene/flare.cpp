/*
 * Draws a textured square that faces the camera around a moving point. Draw evaluates the centre,
 * carries it through the top of the shared matrix stack and spreads four corners from it along the
 * camera's axes. The corners are therefore world positions, and the camera in the frame must be
 * the one the view was set from.
 */
#include "scene/flare.h"

#include "scene/scene_file.h"
#include "scene/scene_shared.h"
#include "stage/display.h"

namespace {

D3DXVECTOR3 Scaled(const D3DXVECTOR3& v, float factor) {
  return {v.x * factor, v.y * factor, v.z * factor};
}

SceneVertex Corner(const D3DXVECTOR3& centre, float side, const D3DXVECTOR3& s, float up,
                   const D3DXVECTOR3& v, const D3DXVECTOR3& n, float tu, float tv) {
  return {centre.x + side * s.x + up * v.x,
          centre.y + side * s.y + up * v.y,
          centre.z + side * s.z + up * v.z,
          n.x,
          n.y,
          n.z,
          tu,
          tv};
}

}  // namespace

Flare::Flare(VectorTrack position, float size, SceneMaterial material)
    : position_(std::move(position)), halfWidth_(size), halfHeight_(size), material_(material) {}

void Flare::Draw(const SceneFrame& frame) {
  const D3DXVECTOR3 centre = position_.Evaluate(frame.time);
  D3DXVECTOR4 placed;
  D3DXVec3Transform(&placed, &centre, SceneMatrixStack().GetTop());
  const D3DXVECTOR3 p{placed.x, placed.y, placed.z};

  IDirect3DDevice8* device = frame.display.device();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The stack's matrix is already in p; a world transform left by an earlier mesh would move the
  // corners a second time.
  device->SetTransform(D3DTS_WORLD, &identity);
  material_.Apply(frame);
  const D3DXVECTOR3 s = Scaled(frame.camera.side, halfWidth_);
  const D3DXVECTOR3 v = Scaled(frame.camera.vertical, halfHeight_);
  const D3DXVECTOR3& n = frame.camera.back;
  // Size is half the edge: a size of 2 gives a square 4 units wide. This corner order makes the
  // strip's two triangles share the diagonal.
  const SceneVertex quad[4] = {Corner(p, -1, s, 1, v, n, 0, 1), Corner(p, -1, s, -1, v, n, 0, 0),
                               Corner(p, 1, s, 1, v, n, 1, 1), Corner(p, 1, s, -1, v, n, 1, 0)};
  device->SetVertexShader(kSceneVertexFormat);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SceneVertex));
}
