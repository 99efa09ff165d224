/*
 * Puts a mesh's vertices and optional indices into device buffers and draws them as a triangle
 * list moved by tracks. The constructors create and fill the buffers once, and a buffer that
 * cannot be created ends the load with a LoadFailure. Draw builds the world matrix on the shared
 * stack, hands it to the device with the material and buffers, and pops it again, so the next
 * object starts from the same top.
 */
#include "scene/mesh.h"

#include <cstring>

#include "archive/load_failure.h"
#include "scene/scene_shared.h"
#include "stage/display.h"

namespace {

DWORD BufferUsage(const BufferDevice& buffers) {
  return D3DUSAGE_WRITEONLY |
         (buffers.softwareVertexProcessing ? D3DUSAGE_SOFTWAREPROCESSING : DWORD{0});
}

// Copies into a freshly made buffer; a failed lock leaves it undefined, without an error.
template <typename Buffer>
void Fill(Buffer& buffer, const void* data, UINT bytes) {
  // Lock takes a size of 0 as the whole buffer, so empty data returns before it.
  BYTE* locked = nullptr;
  if (bytes == 0 || FAILED(buffer.Lock(0, bytes, &locked, D3DLOCK_DISCARD))) return;
  std::memcpy(locked, data, bytes);
  buffer.Unlock();
}

// The size is in bytes: 36 vertices of 32 bytes make 1152. The format must describe SceneVertex
// exactly, since the data is copied in as it stands.
Ref<IDirect3DVertexBuffer8> MakeVertexBuffer(const BufferDevice& buffers,
                                             const std::vector<SceneVertex>& vertices) {
  const auto bytes = static_cast<UINT>(vertices.size() * sizeof(SceneVertex));
  Ref<IDirect3DVertexBuffer8> buffer;
  if (FAILED(buffers.device->CreateVertexBuffer(bytes, BufferUsage(buffers), kSceneVertexFormat,
                                                D3DPOOL_MANAGED, buffer.Receive()))) {
    throw LoadFailure("Error creating vertex buffer");
  }
  Fill(*buffer, vertices.data(), bytes);
  return buffer;
}

// Indices are 16 bits wide, as D3DFMT_INDEX16 says, so 36 of them take 72 bytes and none can
// exceed 65535.
Ref<IDirect3DIndexBuffer8> MakeIndexBuffer(const BufferDevice& buffers,
                                           const std::vector<std::uint16_t>& indices) {
  const auto bytes = static_cast<UINT>(indices.size() * sizeof(std::uint16_t));
  Ref<IDirect3DIndexBuffer8> buffer;
  if (FAILED(buffers.device->CreateIndexBuffer(bytes, BufferUsage(buffers), D3DFMT_INDEX16,
                                               D3DPOOL_MANAGED, buffer.Receive()))) {
    throw LoadFailure("Error creating index buffer");
  }
  Fill(*buffer, indices.data(), bytes);
  return buffer;
}

}  // namespace

// primitiveCount_ is computed from vertexCount_, which works because the class declares
// vertexCount_ first. Seven vertices give two triangles. The index buffer stays empty, which is
// how Draw tells this kind of mesh.
Mesh::Mesh(const BufferDevice& buffers, const std::vector<SceneVertex>& vertices, Tracks tracks,
           SceneMaterial material)
    : tracks_(std::move(tracks)),
      vertexBuffer_(MakeVertexBuffer(buffers, vertices)),
      vertexCount_(static_cast<std::uint32_t>(vertices.size())),
      primitiveCount_(vertexCount_ / 3),
      material_(material) {}

// Here the triangles come from the indices, not the vertices: 4 vertices with 6 indices make 2
// triangles.
Mesh::Mesh(const BufferDevice& buffers, const std::vector<SceneVertex>& vertices,
           const std::vector<std::uint16_t>& indices, Tracks tracks, SceneMaterial material)
    : tracks_(std::move(tracks)),
      vertexBuffer_(MakeVertexBuffer(buffers, vertices)),
      indexBuffer_(MakeIndexBuffer(buffers, indices)),
      vertexCount_(static_cast<std::uint32_t>(vertices.size())),
      primitiveCount_(static_cast<std::uint32_t>(indices.size() / 3)),
      material_(material) {}

void Mesh::Draw(const SceneFrame& frame) {
  ID3DXMatrixStack& stack = SceneMatrixStack();
  stack.Push();
  // Each Local operation multiplies in on the left: the top becomes scale × rotation ×
  // translation.
  const D3DXVECTOR3 position = tracks_.position.Evaluate(frame.time);
  stack.TranslateLocal(position.x, position.y, position.z);
  const D3DXQUATERNION orientation = tracks_.rotation.Evaluate(frame.time);
  D3DXMATRIX rotation;
  D3DXMatrixRotationQuaternion(&rotation, &orientation);
  stack.MultMatrixLocal(&rotation);
  const D3DXVECTOR3 scale = tracks_.scale.EvaluateLinear(frame.time);
  // With a scale of 2, no rotation and a translation of {5, 0, 0}, a vertex at {1, 0, 0} is first
  // scaled to 2 and then moved to 7 on x.
  stack.ScaleLocal(scale.x, scale.y, scale.z);

  IDirect3DDevice8* device = frame.display.device();
  device->SetTransform(D3DTS_WORLD, stack.GetTop());
  material_.Apply(frame);
  device->SetStreamSource(0, vertexBuffer_.get(), sizeof(SceneVertex));
  device->SetVertexShader(kSceneVertexFormat);
  if (indexBuffer_) {
    device->SetIndices(indexBuffer_.get(), 0);
    // The range from 0 to vertexCount_ tells the device which vertices the indices may touch.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, vertexCount_, 0, primitiveCount_);
  } else {
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, primitiveCount_);
  }
  stack.Pop();
}
