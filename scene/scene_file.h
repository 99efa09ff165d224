#pragma once

#include <cstdint>

// The records of a scene file as they lie in it: little-endian, packed, times in frames at 25
// per second, angles in degrees. The file has no magic number; its end is found by counting.

struct SceneHeader {
  std::int32_t reserved0;
  std::int32_t objectCount;  // 0 or less: no object records
  std::int32_t materialCount;
  std::int32_t reserved1;
};
static_assert(sizeof(SceneHeader) == 16);

struct MaterialRecord {
  std::int32_t reserved;
  float diffuse[3];
  float ambient[3];
  float specular[3];
  float emissive[3];
  float power;
  std::int32_t textureNumber;  // index into the texture library; none when it finds nothing
};
static_assert(sizeof(MaterialRecord) == 60);

// The object kinds and the subkinds that tell flares from point lights and the two kinds of
// target apart.
enum SceneObjectKind : std::int32_t {
  kMeshKind = 0,
  kCameraKind = 1,
  kFlareOrPointLightKind = 2,
  kSpotLightKind = 3,
  kTargetKind = 4,
};
inline constexpr std::int32_t kFlareSubkind = 0;
inline constexpr std::int32_t kCameraTargetSubkind = 2;
inline constexpr std::int32_t kSpotTargetSubkind = 3;

struct ObjectHeader {
  std::int32_t kind;
  std::int32_t subkind;
  float position[3];                // while the position track has no keys of its own
  std::int32_t vertexCount;         // chunk -1
  std::int32_t triangleCount;       // chunk -2
  std::int32_t indexedVertexCount;  // chunk -3
  std::int32_t positionKeyCount;    // chunk -4
  std::int32_t rotationKeyCount;    // chunk -5
  std::int32_t angleKeyCount;       // chunk -6
  std::int32_t scaleKeyCount;       // chunk -7
  std::int32_t link;                // pairs a spot light with its target record
  float color[3];
  float angle;  // degrees, while the angle track has no keys of its own
  std::int32_t materialNumber;
};
static_assert(sizeof(ObjectHeader) == 72);

// Chunk tags; a tag of 0 or more is the kind of the next object header, tags below the last one
// are skipped.
enum SceneChunkTag : std::int32_t {
  kVerticesChunk = -1,
  kIndicesChunk = -2,
  kIndexedVerticesChunk = -3,
  kPositionKeysChunk = -4,
  kRotationKeysChunk = -5,
  kAngleKeysChunk = -6,
  kScaleKeysChunk = -7,
};

// The layout of D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, so vertices go into buffers unchanged.
struct SceneVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(SceneVertex) == 32);
inline constexpr std::uint32_t kSceneVertexFormat = 0x112;

struct VectorKeyRecord {
  float value[3];
  float incomingTangent[3];
  float outgoingTangent[3];
};
static_assert(sizeof(VectorKeyRecord) == 36);

struct RotationKeyRecord {
  float angle;  // degrees
  float axis[3];
};
static_assert(sizeof(RotationKeyRecord) == 16);

struct AngleKeyRecord {
  float angle;  // degrees
  float unused[2];
};
static_assert(sizeof(AngleKeyRecord) == 12);
