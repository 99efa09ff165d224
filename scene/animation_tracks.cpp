/*
 * Reads key-framed tracks from a scene file and evaluates them at a time given in frames. A
 * ReadKeys call takes a run of times and then an equally long run of values, so one index finds
 * both parts of a key. Evaluation answers times outside the keys with the first or last key; for
 * the rest, FindSegment and SegmentFraction turn the time into a segment and a fraction between
 * its two keys. The cursor links these calls: the search starts from it, and VectorTrack::Evaluate
 * compares it with the found segment to decide whether its cubic coefficients must be rebuilt.
 */
#include "scene/animation_tracks.h"

#include <algorithm>

#include "base/assertion.h"
#include "scene/array_reading.h"
#include "scene/scene_file.h"

namespace {

// The length of a tangent relative to its segment's length in frames, as the modelling tool
// exports them.
constexpr float kTangentFactor = 1.776f;

D3DXVECTOR3 Vector(const float (&v)[3]) { return {v[0], v[1], v[2]}; }

D3DXVECTOR3 AlongTangent(const D3DXVECTOR3& point, float length, const D3DXVECTOR3& tangent) {
  return {point.x + length * tangent.x, point.y + length * tangent.y, point.z + length * tangent.z};
}

}  // namespace

// ReadArray throws on a negative count, so past the test for 0 at least one time is there. The
// cursor returns to 0 because the old one may lie beyond the new keys.
bool KeyTrack::ReadTimes(ByteReader& reader, std::int32_t count) {
  if (count == 0) return false;
  times_ = ReadArray<float>(reader, count);
  DEMO_ASSERT(!times_.empty());
  cursor_ = 0;
  return true;
}

// With times 0, 10, 20, 30 and the cursor at 0, t = 25 moves i from 1 to 3 and gives segment 2; t
// = 5 then walks i back to 1 and gives segment 0. A t equal to an inner key time belongs to the
// segment that starts there.
std::uint32_t KeyTrack::FindSegment(float t) const {
  DEMO_ASSERT(times_.size() >= 2 && !BeforeFirst(t) && !AfterLast(t));
  const std::size_t last = times_.size() - 1;
  // A cursor left on the last key (or a track copied with its cursor) starts at the last segment.
  std::size_t i = std::min<std::size_t>(cursor_ + 1, last);
  // t is before the last key time, so the forward step stops at the last key at the latest,
  // whatever the order of the times; the backward step stops at the first segment.
  while (i < last && t >= times_[i]) ++i;
  while (i > 1 && times_[i - 1] > t) --i;
  DEMO_ASSERT(i >= 1 && i <= last);
  return static_cast<std::uint32_t>(i - 1);
}

// For keys at 10 and 30, t = 15 gives 0.25. The negated test also catches a NaN length.
float KeyTrack::SegmentFraction(std::uint32_t s, float t) const {
  const float length = times_[s + 1] - times_[s];
  if (!(length > 0.0f)) return 0.0f;
  return (t - times_[s]) / length;
}

// The single key sits at time 0, so Evaluate returns it at once and never reaches the
// coefficients, which are not yet set.
VectorTrack::VectorTrack(const D3DXVECTOR3& initial) : keys_{Key{initial, initial, initial}} {}

void VectorTrack::ReadKeys(ByteReader& reader, std::int32_t count) {
  if (!ReadTimes(reader, count)) return;
  const auto raw = ReadArray<VectorKeyRecord>(reader, count);
  keys_.assign(raw.size(), Key{});
  for (std::size_t i = 0; i < raw.size(); ++i) keys_[i].value = Vector(raw[i].value);
  for (std::size_t i = 0; i + 1 < raw.size(); ++i) {
    // The incoming tangent points from its key towards the incoming control point.
    const float length = (times_[i + 1] - times_[i]) * kTangentFactor;
    // For keys 10 frames apart length is 17.76, so an outgoing tangent of {0.5, 0, 0} puts the
    // control point 8.88 along x from its key.
    keys_[i].out = AlongTangent(keys_[i].value, length, Vector(raw[i].outgoingTangent));
    keys_[i + 1].in = AlongTangent(keys_[i + 1].value, length, Vector(raw[i + 1].incomingTangent));
  }
  // No segment uses these two outer control points and the loop does not set them, so they
  // collapse onto their keys.
  keys_.front().in = keys_.front().value;
  keys_.back().out = keys_.back().value;
  // ReadTimes has put the cursor at 0, so Evaluate would see no change of segment there; the
  // coefficients of segment 0 must be built now.
  SelectSegment(0);
}

// Multiplies the cubic Bezier basis by the four control points. The rows of the result belong to u
// cubed, u squared, u and 1, the order in which Evaluate lists its powers. A single key has no
// segment, so the method returns early.
void VectorTrack::SelectSegment(std::uint32_t segment) {
  cursor_ = segment;
  if (segment + 1 >= keys_.size()) return;
  const Key& from = keys_[segment];
  const Key& to = keys_[segment + 1];
  // The fourth column is not filled; it only reaches point.w, which Evaluate drops.
  D3DXMATRIX geometry;
  const D3DXVECTOR3* rows[4] = {&from.value, &from.out, &to.in, &to.value};
  for (int r = 0; r < 4; ++r) {
    geometry.m[r][0] = rows[r]->x;
    geometry.m[r][1] = rows[r]->y;
    geometry.m[r][2] = rows[r]->z;
  }
  D3DXMATRIX bezier;
  const float basis[4][4] = {{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 3, 0, 0}, {1, 0, 0, 0}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) bezier.m[r][c] = basis[r][c];
  }
  D3DXMatrixMultiply(&coefficients_, &bezier, &geometry);
}

D3DXVECTOR3 VectorTrack::Evaluate(float t) {
  if (BeforeFirst(t)) return keys_.front().value;
  if (AfterLast(t)) return keys_.back().value;
  const std::uint32_t s = FindSegment(t);
  if (s != cursor_) SelectSegment(s);
  const float u = SegmentFraction(s, t);
  // At u = 0.5 the powers are 0.125, 0.25, 0.5 and 1, which weight the four control points by
  // 0.125, 0.375, 0.375 and 0.125.
  const D3DXVECTOR4 powers{u * u * u, u * u, u, 1.0f};
  D3DXVECTOR4 point;
  D3DXVec4Transform(&point, &powers, &coefficients_);
  return {point.x, point.y, point.z};
}

D3DXVECTOR3 VectorTrack::EvaluateLinear(float t) {
  if (BeforeFirst(t)) return keys_.front().value;
  if (AfterLast(t)) return keys_.back().value;
  const std::uint32_t s = FindSegment(t);
  // Moves the cursor but not the coefficients, which suits a track that is read only linearly, as
  // Mesh reads its scale.
  cursor_ = s;
  const float u = SegmentFraction(s, t);
  const D3DXVECTOR3& a = keys_[s].value;
  const D3DXVECTOR3& b = keys_[s + 1].value;
  return {a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), a.z + u * (b.z - a.z)};
}

void RotationTrack::ReadKeys(ByteReader& reader, std::int32_t count) {
  if (!ReadTimes(reader, count)) return;
  const auto raw = ReadArray<RotationKeyRecord>(reader, count);
  rotations_.resize(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // The modelling tool turns the other way round.
    const D3DXVECTOR3 axis = Vector(raw[i].axis);
    // A key of 90 degrees becomes a turn of about -1.571 radians.
    D3DXQuaternionRotationAxis(&rotations_[i], &axis, -(raw[i].angle * kRadiansPerDegree));
  }
}

D3DXQUATERNION RotationTrack::Evaluate(float t) {
  if (BeforeFirst(t)) return rotations_.front();
  if (AfterLast(t)) return rotations_.back();
  const std::uint32_t s = FindSegment(t);
  cursor_ = s;
  D3DXQUATERNION result;
  D3DXQuaternionSlerp(&result, &rotations_[s], &rotations_[s + 1], SegmentFraction(s, t));
  return result;
}

AngleTrack::AngleTrack(float initialDegrees) : angles_{initialDegrees * kRadiansPerDegree} {}

void AngleTrack::ReadKeys(ByteReader& reader, std::int32_t count) {
  if (!ReadTimes(reader, count)) return;
  const auto raw = ReadArray<AngleKeyRecord>(reader, count);
  angles_.resize(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) angles_[i] = raw[i].angle * kRadiansPerDegree;
}

float AngleTrack::Evaluate(float t) {
  if (BeforeFirst(t)) return angles_.front();
  if (AfterLast(t)) return angles_.back();
  const std::uint32_t s = FindSegment(t);
  cursor_ = s;
  return angles_[s] + SegmentFraction(s, t) * (angles_[s + 1] - angles_[s]);
}
