#pragma once

#include <cstdint>
#include <vector>

#include "archive/byte_reader.h"
#include "platform/d3dx8.h"

// Key-framed values over time in frames. A track always has at least one key and holds its first
// or last value outside its keys; it never loops. Each track keeps a cursor on the segment it
// last used, so evaluating at steadily increasing (or decreasing) times costs constant work.
//
// Key times are expected in non-decreasing order and are taken as they stand. Whatever the
// order, and with NaN among the times or as the time asked for, evaluation stays inside the
// keys: a time that is not after the first key time (NaN included) gives the first key, one
// that is not before the last gives the last, so a single key is held at every time; a segment
// whose end time is not after its start time evaluates to its first key, so nothing divides by
// zero.
class KeyTrack {
 public:
  std::int32_t KeyCount() const { return static_cast<std::int32_t>(times_.size()); }
  float LastTime() const { return times_.back(); }
  std::uint32_t cursor() const { return cursor_; }

 protected:
  KeyTrack() : times_{0.0f} {}
  // Reads count key times. Returns false, keeping the initial key, when the count is 0: a
  // key chunk without keys leaves its track as it was.
  bool ReadTimes(ByteReader& reader, std::int32_t count);
  // Written as negations so that NaN, in t or in a key time, counts as before the first key.
  bool BeforeFirst(float t) const { return !(t > times_.front()); }
  bool AfterLast(float t) const { return !(t < times_.back()); }
  // The segment s with times[s] <= t < times[s + 1] for ordered times, searched from the cursor;
  // only for t strictly between the first and the last key time, which needs two keys or more.
  // For any order of times the segment's both keys exist.
  std::uint32_t FindSegment(float t) const;
  // Where t lies in segment s, from 0 to 1.
  float SegmentFraction(std::uint32_t s, float t) const;

  std::vector<float> times_;
  std::uint32_t cursor_ = 0;
};

// Positions, eye and target points and scales: cubic Bezier segments whose inner control points
// come from the keys' tangents, or straight lines between the key values (EvaluateLinear).
class VectorTrack : public KeyTrack {
 public:
  struct Key {
    D3DXVECTOR3 value;
    D3DXVECTOR3 in;   // incoming control point
    D3DXVECTOR3 out;  // outgoing control point
  };

  explicit VectorTrack(const D3DXVECTOR3& initial);
  void ReadKeys(ByteReader& reader, std::int32_t count);
  void SelectSegment(std::uint32_t segment);
  D3DXVECTOR3 Evaluate(float t);
  D3DXVECTOR3 EvaluateLinear(float t);
  const std::vector<Key>& keys() const { return keys_; }

 private:
  std::vector<Key> keys_;
  D3DXMATRIX coefficients_;  // of the cursor's segment, when there are two keys or more
};

// Orientations: absolute rotations, interpolated spherically.
class RotationTrack : public KeyTrack {
 public:
  RotationTrack() : rotations_{D3DXQUATERNION{}} {}
  void ReadKeys(ByteReader& reader, std::int32_t count);
  D3DXQUATERNION Evaluate(float t);

 private:
  std::vector<D3DXQUATERNION> rotations_;
};

// The camera's field of view: angles in radians, interpolated linearly.
class AngleTrack : public KeyTrack {
 public:
  explicit AngleTrack(float initialDegrees);
  void ReadKeys(ByteReader& reader, std::int32_t count);
  float Evaluate(float t);

 private:
  std::vector<float> angles_;
};

inline constexpr float kRadiansPerDegree = 0.017453292f;
