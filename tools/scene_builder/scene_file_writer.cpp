/*
 * Lays scene records out as the bytes of a scene file. Each chunk method of ObjectRecordWriter
 * sets its count in header_ and appends a tag and data to chunks_, so chunks stand in the order of
 * the calls. SceneFileWriter::Bytes then writes the scene header, the materials, and each object's
 * header followed by its chunks. Counts are replaced while chunks add up, so a method called twice
 * on one record would leave two chunks and only the second one's count.
 */
#include "tools/scene_builder/scene_file_writer.h"

#include <cstring>

#include "scene/scene_world.h"

namespace {

// Copies the records as they lie in memory, so the field order, padding and byte order of T become
// the file's.
template <typename T>
void AppendBytes(std::vector<std::uint8_t>& out, const T* records, std::size_t count) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(records);
  out.insert(out.end(), bytes, bytes + count * sizeof(T));
}

}  // namespace

template <typename T>
void ObjectRecordWriter::Append(const T* records, std::size_t count) {
  AppendBytes(chunks_, records, count);
}

void ObjectRecordWriter::Tag(std::int32_t tag) { Append(&tag, 1); }

void ObjectRecordWriter::Vertices(const std::vector<SceneVertex>& vertices) {
  header_.vertexCount = static_cast<std::int32_t>(vertices.size());
  Tag(kVerticesChunk);
  Append(vertices.data(), vertices.size());
}

void ObjectRecordWriter::Indices(const std::vector<std::uint16_t>& indices) {
  header_.triangleCount = static_cast<std::int32_t>(indices.size() / 3);
  Tag(kIndicesChunk);
  // Drops indices that make no whole triangle: 7 indices give a count of 2 and 6 indices written.
  Append(indices.data(), indices.size() / 3 * 3);
}

void ObjectRecordWriter::IndexedVertices(const std::vector<SceneVertex>& vertices) {
  header_.indexedVertexCount = static_cast<std::int32_t>(vertices.size());
  Tag(kIndexedVerticesChunk);
  Append(vertices.data(), vertices.size());
}

template <typename Key>
void ObjectRecordWriter::Keys(std::int32_t tag, const std::vector<Timed<Key>>& keys) {
  Tag(tag);
  // All times come first, then all keys: two keys are written as time, time, key, key.
  for (const auto& key : keys) Append(&key.time, 1);
  for (const auto& key : keys) Append(&key.key, 1);
}

void ObjectRecordWriter::PositionKeys(const std::vector<Timed<VectorKeyRecord>>& keys) {
  header_.positionKeyCount = static_cast<std::int32_t>(keys.size());
  // Takes the last key's time, not the greatest, so keys must come in order of time.
  lastPositionTime_ = keys.empty() ? 0 : keys.back().time;
  Keys(kPositionKeysChunk, keys);
}

void ObjectRecordWriter::RotationKeys(const std::vector<Timed<RotationKeyRecord>>& keys) {
  header_.rotationKeyCount = static_cast<std::int32_t>(keys.size());
  lastRotationTime_ = keys.empty() ? 0 : keys.back().time;
  Keys(kRotationKeysChunk, keys);
}

void ObjectRecordWriter::AngleKeys(const std::vector<Timed<AngleKeyRecord>>& keys) {
  header_.angleKeyCount = static_cast<std::int32_t>(keys.size());
  Keys(kAngleKeysChunk, keys);
}

void ObjectRecordWriter::ScaleKeys(const std::vector<Timed<VectorKeyRecord>>& keys) {
  header_.scaleKeyCount = static_cast<std::int32_t>(keys.size());
  Keys(kScaleKeysChunk, keys);
}

std::vector<std::uint8_t> SceneFileWriter::Bytes() const {
  std::vector<std::uint8_t> out;
  const SceneHeader header{0, static_cast<std::int32_t>(objects.size()),
                           static_cast<std::int32_t>(materials.size()), 0};
  AppendBytes(out, &header, 1);
  AppendBytes(out, materials.data(), materials.size());
  for (const auto& object : objects) {
    AppendBytes(out, &object.header(), 1);
    out.insert(out.end(), object.chunks().begin(), object.chunks().end());
  }
  return out;
}

std::int32_t SceneFileWriter::Duration() const {
  float latest = 0;
  for (const auto& object : objects) latest = std::max(latest, object.LatestKeyTime());
  return SceneDuration(latest);
}

ObjectHeader MakeObjectHeader(std::int32_t kind, std::int32_t subkind) {
  ObjectHeader header;
  // Clears padding as well as fields, since Bytes writes the raw memory, and starts the counts at
  // 0 for chunks that are not added.
  std::memset(&header, 0, sizeof header);
  header.kind = kind;
  header.subkind = subkind;
  header.color[0] = header.color[1] = header.color[2] = 1.0f;
  header.angle = 45.0f;
  header.materialNumber = -1;
  return header;
}
