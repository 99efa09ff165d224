#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "scene/scene_file.h"

// One object record of a scene file: its header, whose counts the chunks set as they are
// added, and its chunks in the order added.
class ObjectRecordWriter {
 public:
  template <typename Key>
  struct Timed {
    float time;
    Key key;
  };

  explicit ObjectRecordWriter(const ObjectHeader& header) : header_(header) {}

  void Vertices(const std::vector<SceneVertex>& vertices);
  void Indices(const std::vector<std::uint16_t>& indices);  // three per triangle
  void IndexedVertices(const std::vector<SceneVertex>& vertices);
  void PositionKeys(const std::vector<Timed<VectorKeyRecord>>& keys);
  void RotationKeys(const std::vector<Timed<RotationKeyRecord>>& keys);
  void AngleKeys(const std::vector<Timed<AngleKeyRecord>>& keys);
  void ScaleKeys(const std::vector<Timed<VectorKeyRecord>>& keys);
  // A bare tag, as a chunk without a payload.
  void Tag(std::int32_t tag);

  // The later of the last position key's and the last rotation key's frame (0 without keys),
  // which is what the record adds to the scene's duration.
  float LatestKeyTime() const { return std::max(lastPositionTime_, lastRotationTime_); }

  ObjectHeader& header() { return header_; }
  const ObjectHeader& header() const { return header_; }
  const std::vector<std::uint8_t>& chunks() const { return chunks_; }

 private:
  template <typename T>
  void Append(const T* records, std::size_t count);
  template <typename Key>
  void Keys(std::int32_t tag, const std::vector<Timed<Key>>& keys);

  ObjectHeader header_;
  std::vector<std::uint8_t> chunks_;
  float lastPositionTime_ = 0;
  float lastRotationTime_ = 0;
};

// A whole scene file: the header, the material table and the object records.
struct SceneFileWriter {
  std::vector<MaterialRecord> materials;
  std::vector<ObjectRecordWriter> objects;

  std::vector<std::uint8_t> Bytes() const;
  // How long the scene lasts in the player, in milliseconds.
  std::int32_t Duration() const;
};

// A header of the kind with every count 0, no material, white and an angle of 45 degrees.
ObjectHeader MakeObjectHeader(std::int32_t kind, std::int32_t subkind);
