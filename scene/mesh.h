#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8_device.h"
#include "scene/animation_tracks.h"
#include "scene/scene_file.h"
#include "scene/scene_material.h"
#include "scene/scene_object.h"

// The device a scene's buffers are made on, and whether it processes vertices in software.
struct BufferDevice {
  IDirect3DDevice8* device;
  bool softwareVertexProcessing;
};

// Triangles in managed, write-only buffers, placed each frame by scale, rotation and
// translation tracks. Managed buffers survive a device reset, so a mesh needs nothing then.
class Mesh final : public SceneObject {
 public:
  struct Tracks {
    VectorTrack position;
    RotationTrack rotation;
    VectorTrack scale;  // evaluated linearly
  };

  // A non-indexed triangle list; a last vertex or two that make no whole triangle stay unused.
  Mesh(const BufferDevice& buffers, const std::vector<SceneVertex>& vertices, Tracks tracks,
       SceneMaterial material);
  // An indexed triangle list. Every index must lie below the vertex count (the loader checks),
  // so no draw reads outside the vertex buffer.
  Mesh(const BufferDevice& buffers, const std::vector<SceneVertex>& vertices,
       const std::vector<std::uint16_t>& indices, Tracks tracks, SceneMaterial material);

  void Draw(const SceneFrame& frame) override;
  bool IsOpaque() const override { return material_.IsOpaque(); }

  std::uint32_t vertexCount() const { return vertexCount_; }
  std::uint32_t primitiveCount() const { return primitiveCount_; }
  bool indexed() const { return static_cast<bool>(indexBuffer_); }

 private:
  Tracks tracks_;
  Ref<IDirect3DVertexBuffer8> vertexBuffer_;
  Ref<IDirect3DIndexBuffer8> indexBuffer_;
  std::uint32_t vertexCount_ = 0;
  std::uint32_t primitiveCount_ = 0;
  SceneMaterial material_;
};
