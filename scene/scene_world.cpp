/*
 * Loads a scene file into lists of objects and lights and a camera, and renders them at an elapsed
 * time. Load reads the materials, then each object's header and chunks into a Record, which Place
 * turns into a mesh, flare, light or camera track. The order of the file matters, since a spot
 * target finds only lights placed before it and a later camera replaces an earlier one. Render
 * converts milliseconds to frames, selects the target, sets states, camera and lights, and draws
 * the opaque objects before the blended ones. The public settings are read during the render, not
 * at load.
 */
#include "scene/scene_world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "archive/load_failure.h"
#include "scene/array_reading.h"
#include "scene/flare.h"
#include "scene/mesh.h"
#include "scene/scene_file.h"
#include "scene/scene_shared.h"
#include "stage/display.h"
#include "stage/render_targets.h"
#include "textures/texture_library.h"

SceneWorld::SceneWorld(const ShowServices& services)
    : display_(services.display),
      targets_(services.targets),
      textures_(services.textures),
      buffers_{services.display->device(), services.display->softwareVertexProcessing()} {}

// A world made this way can load but not render, because Render goes through targets_ and
// display_. Loading tests textures_ before it looks up a texture.
SceneWorld::SceneWorld(const BufferDevice& buffers)
    : display_(nullptr), targets_(nullptr), textures_(nullptr), buffers_(buffers) {}

// The working values of the object record being read.
struct SceneWorld::Record {
  // Each track starts with one key, which a chunk with a count above 0 replaces; a mesh without
  // scale keys thus keeps a scale of 1.
  explicit Record(const ObjectHeader& h)
      : header(h),
        tracks{VectorTrack({h.position[0], h.position[1], h.position[2]}), RotationTrack(),
               VectorTrack({1, 1, 1})},
        angle(h.angle),
        color{h.color[0], h.color[1], h.color[2], 1.0f} {}

  ObjectHeader header;
  // When this list is not empty, PlaceMesh uses it and ignores indices and indexedVertices.
  std::vector<SceneVertex> vertices;
  std::vector<std::uint16_t> indices;
  std::vector<SceneVertex> indexedVertices;
  // A mesh takes all three tracks; the other kinds take only the position.
  Mesh::Tracks tracks;
  // Used by a camera alone, as its field of view.
  AngleTrack angle;
  D3DCOLORVALUE color;
};

namespace {

// Lighting expects normals of unit length, so each is rescaled on reading: {0, 3, 4} becomes {0,
// 0.6, 0.8}.
std::vector<SceneVertex> ReadVertices(ByteReader& reader, std::int32_t count) {
  auto vertices = ReadArray<SceneVertex>(reader, count);
  for (SceneVertex& v : vertices) {
    D3DXVECTOR3 normal{v.nx, v.ny, v.nz};
    D3DXVec3Normalize(&normal, &normal);
    v.nx = normal.x;
    v.ny = normal.y;
    v.nz = normal.z;
  }
  return vertices;
}

// A triangle takes three 16-bit indices, 6 bytes. Testing the count by division first keeps 3 *
// triangles within 32 bits; a count of 1000000000 would overflow there.
std::vector<std::uint16_t> ReadIndices(ByteReader& reader, std::int32_t triangles) {
  if (triangles < 0 || triangles > reader.Remaining() / 6) throw LoadFailure("Damaged data");
  return ReadArray<std::uint16_t>(reader, 3 * triangles);
}

// The camera's up: +z, so it has no roll; but a view straight up or down is parallel to +z and
// would leave the view without a side, drawing nothing. Such a view takes +y as its up, so
// that from above +x is to the right and +y up on the screen.
D3DXVECTOR3 CameraUp(const D3DXVECTOR3& forward) {
  // Needs forward at unit length: the limit then means a horizontal part shorter than 0.000001.
  const bool vertical = forward.x * forward.x + forward.y * forward.y < 1e-12f;
  return vertical ? D3DXVECTOR3{0, 1, 0} : D3DXVECTOR3{0, 0, 1};
}

// Render states that take a float take its bit pattern.
DWORD FloatBits(float value) {
  // The bits are copied, not converted: 1.0f becomes 0x3F800000, not 1.
  DWORD bits;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Kind and subkind are checked separately, so a pair such as [ 4, 0 ] passes and Place then adds
// nothing for it.
bool ValidType(const ObjectHeader& header) {
  return header.kind >= 0 && header.kind <= 4 && header.subkind >= -1 && header.subkind <= 3;
}

std::string UnsupportedType(std::int32_t number, const ObjectHeader& header) {
  // The fixed text has 42 characters and three numbers add at most 33, so the buffer holds the
  // longest message.
  char text[96];
  std::snprintf(text, sizeof text, "Object number %i has unsupported type [ %i, %i ]", number,
                header.kind, header.subkind);
  return text;
}

}  // namespace

// 250 frames at 25 per second last 10000 milliseconds. The negated test turns NaN as well as 0 and
// less into 0, and the upper limit is tested before the cast because converting a float beyond the
// integer range is undefined.
std::int32_t SceneDuration(float latestKeyTime, float frameRate) {
  const double milliseconds = static_cast<double>(latestKeyTime / frameRate * 1000.0f);
  if (!(milliseconds > 0)) return 0;
  return milliseconds < std::numeric_limits<std::int32_t>::max()
             ? static_cast<std::int32_t>(milliseconds)
             : std::numeric_limits<std::int32_t>::max();
}

void SceneWorld::Load(ByteReader& reader, float flareSize) {
  frameRate_ = kSceneFrameRate;
  const auto header = reader.ReadValue<SceneHeader>();
  // The materials must be read before the objects, since PlaceMesh looks them up by number while
  // the objects load.
  materials_ = ReadArray<MaterialRecord>(reader, header.materialCount);
  materialCount_ = header.materialCount;
  float latestKeyTime = 0;
  for (std::int32_t number = 0; number < header.objectCount; ++number) {
    const auto objectHeader = reader.ReadValue<ObjectHeader>();
    if (!ValidType(objectHeader)) throw LoadFailure(UnsupportedType(number, objectHeader));
    Record record(objectHeader);
    ReadChunks(reader, record);
    // Only position and rotation keys lengthen the scene; scale and angle keys do not. Every
    // object record counts, cameras and targets included.
    latestKeyTime = std::max(latestKeyTime, record.tracks.position.LastTime());
    latestKeyTime = std::max(latestKeyTime, record.tracks.rotation.LastTime());
    Place(record, flareSize);
  }
  materials_.clear();
  duration_ = SceneDuration(latestKeyTime, frameRate_);
}

// A tag carries no length of its own: the counts come from the object's header, so a chunk that
// appears twice is read with the same count. The last object ends with the data.
void SceneWorld::ReadChunks(ByteReader& reader, Record& record) {
  const ObjectHeader& h = record.header;
  while (reader.Remaining() > 0) {
    const auto tag = reader.ReadValue<std::int32_t>();
    switch (tag) {
      case kVerticesChunk:
        record.vertices = ReadVertices(reader, h.vertexCount);
        break;
      case kIndicesChunk:
        record.indices = ReadIndices(reader, h.triangleCount);
        break;
      case kIndexedVerticesChunk:
        record.indexedVertices = ReadVertices(reader, h.indexedVertexCount);
        break;
      case kPositionKeysChunk:
        record.tracks.position.ReadKeys(reader, h.positionKeyCount);
        break;
      case kRotationKeysChunk:
        record.tracks.rotation.ReadKeys(reader, h.rotationKeyCount);
        break;
      case kAngleKeysChunk:
        record.angle.ReadKeys(reader, h.angleKeyCount);
        break;
      case kScaleKeysChunk:
        record.tracks.scale.ReadKeys(reader, h.scaleKeyCount);
        break;
      default:
        // The four bytes just read are the first field of the next ObjectHeader, so the reader
        // steps back for Load to read that header whole.
        if (tag >= 0) {
          // The kind of the next object header.
          reader.position -= 4;
          return;
        }
        // Tags below the known ones carry nothing.
        break;
    }
  }
}

void SceneWorld::Place(Record& record, float flareSize) {
  const std::int32_t kind = record.header.kind, subkind = record.header.subkind;
  switch (kind) {
    case kMeshKind:
      PlaceMesh(record);
      break;
    case kCameraKind:
      eye_ = record.tracks.position;
      fieldOfView_ = record.angle;
      break;
    case kFlareOrPointLightKind:
      if (subkind == kFlareSubkind) {
        SceneMaterial material(record.color);
        if (textures_) material.SetTexture(textures_->FindByName("flare.bmp"));
        // The texture's blend mode picks the list once, here; a flare without a texture counts as
        // opaque.
        auto flare = std::make_unique<Flare>(record.tracks.position, flareSize, material);
        (flare->IsOpaque() ? opaque_ : blended_).push_back(std::move(flare));
      } else {
        // Any subkind other than kFlareSubkind, including -1, makes a point light.
        lights_.push_back(
            std::make_unique<PointLight>(record.tracks.position, record.color, record.header.link));
      }
      break;
    case kSpotLightKind:
      lights_.push_back(
          std::make_unique<SpotLight>(record.tracks.position, record.color, record.header.link));
      break;
    case kTargetKind:
      if (subkind == kCameraTargetSubkind) target_ = record.tracks.position;
      if (subkind == kSpotTargetSubkind) {
        // The cast passes over point lights, and the search stops at the first spot light with the
        // same link. With spots linked 1, 2, 2, a target linked 2 aims the second spot and leaves
        // the third as it was. A target that finds no spot is dropped.
        for (auto& light : lights_) {
          auto* spot = dynamic_cast<SpotLight*>(light.get());
          if (spot && spot->link() == record.header.link) {
            spot->SetTarget(record.tracks.position);
            break;
          }
        }
      }
      break;
    default:
      break;
  }
}

// A material number outside the table is no error: the mesh keeps the colour of its record and has
// no texture.
void SceneWorld::PlaceMesh(Record& record) {
  SceneMaterial material(record.color);
  const std::int32_t number = record.header.materialNumber;
  if (number >= 0 && number < static_cast<std::int32_t>(materials_.size())) {
    const MaterialRecord& materialRecord = materials_[static_cast<std::size_t>(number)];
    material.SetFrom(materialRecord);
    // Recorded even without a texture library, so the numbers a scene asks for are known after any
    // load.
    textureNumbers_.push_back(materialRecord.textureNumber);
    if (textures_) material.SetTexture(textures_->FindByIndex(materialRecord.textureNumber));
  }
  std::unique_ptr<Mesh> mesh;
  if (!record.vertices.empty()) {
    mesh = std::make_unique<Mesh>(buffers_, record.vertices, record.tracks, material);
  } else if (!record.indexedVertices.empty() && !record.indices.empty()) {
    // An index past the vertices would have the draw read outside the vertex buffer.
    const auto largest = *std::max_element(record.indices.begin(), record.indices.end());
    // With 4 vertices a largest index of 3 passes and 4 fails.
    if (largest >= record.indexedVertices.size()) throw LoadFailure("Damaged data");
    mesh = std::make_unique<Mesh>(buffers_, record.indexedVertices, record.indices, record.tracks,
                                  material);
  } else {
    // A mesh record without usable geometry adds no object, though Load has already counted its
    // keys towards the duration.
    return;
  }
  (mesh->IsOpaque() ? opaque_ : blended_).push_back(std::move(mesh));
}

bool SceneWorld::Render(UINT slot, std::int32_t elapsed) {
  if (Ended(elapsed)) return false;
  // At 25 frames per second, 2000 milliseconds are frame 50.
  const float frameTime = static_cast<float>(elapsed) * frameRate_ * 0.001f;
  SceneMatrixStack().LoadIdentity();
  // Must come before SetupCamera, which takes the aspect ratio from the current target.
  targets_->Select(slot, clearColor);
  IDirect3DDevice8* device = display_->device();
  device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  SetRenderStates();
  if (fogEnd > 0) SetFog();
  // Must follow SetRenderStates, which would set culling back. Materials leave the device alone
  // while materialOverride is set, so the blue holds for the whole scene.
  if (wireframe) {
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTexture(0, nullptr);
    D3DMATERIAL8 blue;
    blue.Diffuse = {0, 0, 1, 1};
    blue.Ambient = {0, 0, 1, 1};
    blue.Specular = {0, 0, 0, 1};
    device->SetMaterial(&blue);
  }
  // With fog the far plane lies at the fog end, so geometry beyond it is clipped.
  const CameraBasis camera = SetupCamera(frameTime, fogEnd > 0 ? fogEnd : kMaxRange);
  for (std::size_t i = 0; i < lights_.size(); ++i) {
    lights_[i]->Apply(frameTime, static_cast<DWORD>(i), *display_);
  }
  DrawObjects({frameTime, *display_, wireframe, camera});
  // SetRenderStates does not set the fill mode, so it is restored here; the cull mode is set anew
  // by the next render.
  if (wireframe) device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  if (fogEnd > 0) device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  return true;
}

void SceneWorld::SetRenderStates() {
  IDirect3DDevice8* device = display_->device();
  device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
  // Triangles that run clockwise on the screen are dropped, so the counter-clockwise side is the
  // front.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->SetRenderState(D3DRS_SHADEMODE, specular ? D3DSHADE_PHONG : D3DSHADE_GOURAUD);
  device->SetRenderState(D3DRS_SPECULARENABLE, specular ? TRUE : FALSE);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
}

// Uses table fog, with vertex fog switched off. fogStart is a percentage of fogEnd: 40 with an end
// of 500 gives 200, stored as -200. Render calls this only for a fogEnd above 0 and switches the
// fog off again after drawing.
void SceneWorld::SetFog() {
  IDirect3DDevice8* device = display_->device();
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGCOLOR, fogColor);
  device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
  const D3DFOGMODE mode = fogMode == 1 ? D3DFOG_EXP : fogMode == 2 ? D3DFOG_EXP2 : D3DFOG_LINEAR;
  device->SetRenderState(D3DRS_FOGTABLEMODE, mode);
  // The distances and the density go in negated, as float bit patterns.
  device->SetRenderState(D3DRS_FOGSTART,
                         FloatBits(-(static_cast<float>(fogStart) * 0.01f * fogEnd)));
  device->SetRenderState(D3DRS_FOGEND, FloatBits(-fogEnd));
  device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(-fogDensity));
}

void SceneWorld::DrawObjects(const SceneFrame& frame) {
  for (auto& object : opaque_) object->Draw(frame);
  if (blended_.empty()) return;
  IDirect3DDevice8* device = display_->device();
  // Blended objects are still depth-tested against the opaque ones but write no depth, so they do
  // not hide each other. They are drawn in file order. Both states are put back afterwards because
  // SetRenderStates does not set them.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  for (auto& object : blended_) object->Draw(frame);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

CameraBasis SceneWorld::SetupCamera(float frameTime, float farPlane) {
  const D3DXVECTOR3 eye = eye_.Evaluate(frameTime);
  D3DXVECTOR3 target = target_.Evaluate(frameTime);
  // Equal points would leave no direction to look in; moving the target by one makes the view run
  // along +y.
  if (target.x == eye.x && target.y == eye.y && target.z == eye.z) target.y += 1.0f;
  const D3DXVECTOR3 toTarget{target.x - eye.x, target.y - eye.y, target.z - eye.z};
  D3DXVECTOR3 forward;
  D3DXVec3Normalize(&forward, &toTarget);
  const D3DXVECTOR3 up = CameraUp(forward);

  IDirect3DDevice8* device = display_->device();
  D3DXMATRIX view;
  D3DXMatrixLookAtRH(&view, &eye, &target, &up);
  device->SetTransform(D3DTS_VIEW, &view);
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovRH(&projection, fieldOfView_.Evaluate(frameTime),
                             targets_->AspectRatio(targets_->Current()), 1.0f, farPlane);
  device->SetTransform(D3DTS_PROJECTION, &projection);

  D3DXVECTOR3 side;
  // Up and forward need not be perpendicular, so the side is normalised; vertical is then the
  // product of two perpendicular unit vectors and needs no scaling. For a view along +y, side is
  // {-1, 0, 0}, vertical {0, 0, -1} and back {0, -1, 0}.
  D3DXVec3Cross(&side, &up, &forward);
  D3DXVec3Normalize(&side, &side);
  CameraBasis basis;
  D3DXVec3Cross(&basis.vertical, &side, &forward);
  basis.side = side;
  basis.back = {-forward.x, -forward.y, -forward.z};
  return basis;
}
