/*
 * Turns each animation track of a description into a constant or a checked key list and puts it
 * into the object's record. The writers first tell the two forms apart. A constant goes into the
 * record's header (position, angle) or becomes one key at frame 0 (rotation, scale), while key
 * lists pass through ReadKeys, which checks the fields and the frame order. All of a track is read
 * before any of it is written, so a mistake throws, with its place in the text, before the record
 * takes that track.
 */
#include "tools/scene_builder/description_tracks.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "tools/scene_builder/rotation_keys.h"

namespace {

template <typename Key>
using Keys = std::vector<ObjectRecordWriter::Timed<Key>>;

void Copy(const std::array<float, 3>& from, float (&to)[3]) {
  std::copy(from.begin(), from.end(), to);
}

// Whether a track is given as keys rather than as a constant of three numbers.
bool IsKeyList(const DescriptionValue& track) {
  if (!track.IsArray()) return false;
  const std::vector<DescriptionValue> items = track.Items();
  // An empty array counts as a key list, so that it reaches ReadKeys and fails there for having no
  // key. [1, 2, 3] is a constant because its first element is a number.
  return items.empty() || !items.front().IsNumber();
}

template <typename Key, typename ReadKey>
Keys<Key> ReadKeys(const DescriptionValue& track, std::initializer_list<std::string_view> fields,
                   ReadKey readKey) {
  Keys<Key> keys;
  for (const DescriptionValue& item : track.Items()) {
    item.RequireOnlyKeys(fields);
    const DescriptionValue frame = item.Get("frame");
    const float time = frame.Number();
    // Equal frames pass: 0, 10, 10 is accepted, while 0, 10, 5 fails at the frame of the third
    // key.
    if (!keys.empty() && time < keys.back().time) {
      frame.Fail("comes before the frame of the key before it");
    }
    keys.push_back({time, readKey(item)});
  }
  if (keys.empty()) track.Fail("needs at least one key");
  return keys;
}

Keys<VectorKeyRecord> ReadVectorKeys(const DescriptionValue& track) {
  return ReadKeys<VectorKeyRecord>(track, {"frame", "value", "in", "out"},
                                   [](const DescriptionValue& key) {
                                     // Starts zeroed, so a key without "in" or "out" keeps a zero
                                     // tangent.
                                     VectorKeyRecord record{};
                                     Copy(key.Get("value").Numbers<3>(), record.value);
                                     if (const auto in = key.Find("in"))
                                       Copy(in->Numbers<3>(), record.incomingTangent);
                                     if (const auto out = key.Find("out"))
                                       Copy(out->Numbers<3>(), record.outgoingTangent);
                                     return record;
                                   });
}

// Serves both a lone rotation and one key of a list. It ignores "frame", and relies on the callers
// to have refused unknown fields with RequireOnlyKeys.
RotationKeyRecord ReadRotation(const DescriptionValue& rotation) {
  RotationKeyRecord record{};
  record.angle = rotation.Get("angle").Number();
  const DescriptionValue axis = rotation.Get("axis");
  Copy(axis.Numbers<3>(), record.axis);
  // A zero axis gives no direction to turn about. The comparison is exact, and the axis is passed
  // on at the length it was written with.
  if (record.axis[0] == 0 && record.axis[1] == 0 && record.axis[2] == 0) {
    axis.Fail("must not be [0, 0, 0]");
  }
  return record;
}

}  // namespace

void WritePositionTrack(const DescriptionValue& track, ObjectRecordWriter& record) {
  if (!IsKeyList(track)) {
    Copy(track.Numbers<3>(), record.header().position);
    return;
  }
  const Keys<VectorKeyRecord> keys = ReadVectorKeys(track);
  // ReadKeys has refused an empty list, so front() exists here and in WriteAngleTrack.
  std::copy(std::begin(keys.front().key.value), std::end(keys.front().key.value),
            record.header().position);
  record.PositionKeys(keys);
}

void WriteRotationTrack(const DescriptionValue& track, ObjectRecordWriter& record) {
  if (!track.IsArray()) {
    track.RequireOnlyKeys({"angle", "axis"});
    record.RotationKeys(PlayerRotationKeys({{0, ReadRotation(track)}}));
    return;
  }
  // Read outside the try block: a DescriptionError is a runtime_error too, so catching one from
  // ReadKeys would put the file name and place in front of its text a second time.
  const auto keys = ReadKeys<RotationKeyRecord>(track, {"frame", "angle", "axis"}, ReadRotation);
  try {
    record.RotationKeys(PlayerRotationKeys(keys));
  } catch (const std::runtime_error& failure) {
    track.Fail(failure.what());
  }
}

void WriteScaleTrack(const DescriptionValue& track, ObjectRecordWriter& record) {
  if (!IsKeyList(track)) {
    VectorKeyRecord key{};
    Copy(track.Numbers<3>(), key.value);
    record.ScaleKeys({{0, key}});
    return;
  }
  record.ScaleKeys(ReadVectorKeys(track));
}

void WriteAngleTrack(const DescriptionValue& track, ObjectRecordWriter& record) {
  if (!track.IsArray()) {
    record.header().angle = track.Number();
    return;
  }
  const Keys<AngleKeyRecord> keys =
      ReadKeys<AngleKeyRecord>(track, {"frame", "angle"}, [](const DescriptionValue& key) {
        return AngleKeyRecord{.angle = key.Get("angle").Number(), .unused = {0, 0}};
      });
  record.header().angle = keys.front().key.angle;
  record.AngleKeys(keys);
}
