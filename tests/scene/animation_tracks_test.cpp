// Key-framed tracks: their values at and between keys, the tangents, and the cursor's search.
#include "scene/animation_tracks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "scene/scene_file.h"

namespace {

// A reader over K times followed by K keys, as a key chunk's payload lies in the file.
template <typename Key>
ByteReader Payload(const std::vector<float>& times, const std::vector<Key>& keys) {
  ByteReader reader;
  const auto put = [&](const void* data, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    reader.buffer.insert(reader.buffer.end(), p, p + bytes);
  };
  put(times.data(), times.size() * sizeof(float));
  put(keys.data(), keys.size() * sizeof(Key));
  return reader;
}

VectorKeyRecord At(float x, float outX = 0) { return {{x, 0, 0}, {0, 0, 0}, {outX, 0, 0}}; }

VectorTrack Track(const std::vector<float>& times, const std::vector<VectorKeyRecord>& keys) {
  VectorTrack track(D3DXVECTOR3{0, 0, 0});
  auto reader = Payload(times, keys);
  track.ReadKeys(reader, static_cast<std::int32_t>(times.size()));
  EXPECT_EQ(reader.Remaining(), 0);
  return track;
}

TEST(VectorTrack, OneKeyGivesItsValueAtEveryTime) {
  VectorTrack track(D3DXVECTOR3{1, 2, 3});
  for (float t : {-100.0f, 0.0f, 7.5f, 1e6f}) {
    const auto v = track.Evaluate(t);
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, 2);
    EXPECT_EQ(v.z, 3);
    EXPECT_EQ(track.EvaluateLinear(t).z, 3);
  }
}

TEST(VectorTrack, ValuesAtAndBetweenKeys) {
  auto track = Track({0, 10, 20, 40}, {At(0), At(10), At(20), At(0)});
  EXPECT_EQ(track.Evaluate(0).x, 0);          // first key
  EXPECT_EQ(track.Evaluate(10).x, 10);        // inner key: u is 0
  EXPECT_EQ(track.Evaluate(40).x, 0);         // last key
  EXPECT_EQ(track.Evaluate(-5).x, 0);         // held before
  EXPECT_EQ(track.Evaluate(50).x, 0);         // and after
  EXPECT_NEAR(track.Evaluate(5).x, 5, 1e-4);  // zero tangents: control points on the keys
  EXPECT_NEAR(track.EvaluateLinear(15).x, 15, 1e-4);
  EXPECT_NEAR(track.EvaluateLinear(30).x, 10, 1e-4);
}

TEST(VectorTrack, TangentsScaleBySegmentLengthTimes1776) {
  VectorKeyRecord second = At(10);
  second.incomingTangent[0] = -1;
  auto track = Track({0, 10}, {At(0, 1), second});
  EXPECT_FLOAT_EQ(track.keys()[0].out.x, 17.76f);
  EXPECT_FLOAT_EQ(track.keys()[1].in.x, 10 - 17.76f);  // plus the tangent, which points back
  EXPECT_EQ(track.keys()[0].in.x, 0);
  EXPECT_EQ(track.keys()[1].out.x, 10);
  // The Bezier curve through P0, Out0, In1, P1 at u = 0.5.
  EXPECT_NEAR(track.Evaluate(5).x, (0 + 3 * 17.76f + 3 * (10 - 17.76f) + 10) / 8, 1e-4);
  // The linear evaluation ignores the control points.
  EXPECT_NEAR(track.EvaluateLinear(5).x, 5, 1e-4);
}

TEST(VectorTrack, SearchGoesBackwardsAndForwards) {
  auto track = Track({0, 10, 20, 40}, {At(0), At(10), At(20), At(0)});
  const float first = track.Evaluate(30).x;
  EXPECT_EQ(track.cursor(), 2u);
  EXPECT_NEAR(track.Evaluate(5).x, 5, 1e-4);
  EXPECT_EQ(track.cursor(), 0u);
  EXPECT_EQ(track.Evaluate(30).x, first);
  EXPECT_EQ(track.cursor(), 2u);
}

TEST(VectorTrack, EqualAndUnorderedKeyTimesStayFinite) {
  // Equal neighbours: the search never lands on the empty segment.
  auto equal = Track({0, 10, 10, 20}, {At(0), At(10), At(50), At(60)});
  EXPECT_NEAR(equal.Evaluate(10).x, 50, 1e-4);
  EXPECT_NEAR(equal.Evaluate(15).x, 55, 1e-3);
  // Unordered times are taken as they stand; nothing divides by zero or leaves the keys.
  auto unordered = Track({0, 30, 10, 40}, {At(0), At(30), At(10), At(40)});
  for (float t = -1; t < 45; t += 0.5f) {
    const float x = unordered.Evaluate(t).x;
    EXPECT_TRUE(x == x) << t;  // not NaN
    const float y = unordered.EvaluateLinear(t).x;
    EXPECT_TRUE(y == y) << t;
  }
}

TEST(KeyTrack, AnyTimesAndAnyOrderStayInsideTheKeys) {
  // Each case is evaluated forwards and backwards, as drawing and seeking do, on all three kinds
  // of track; under the sanitizers a read past the keys fails here.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<float>> cases = {
      {nan}, {5}, {0, nan}, {nan, 10}, {0, nan, 20}, {30, 0, 20, 10}, {0, 40, 10, 30}};
  std::vector<float> asked = {nan, -1, 0, 5, 12.5f, 25, 45};
  for (const auto& times : cases) {
    std::vector<VectorKeyRecord> vectors;
    std::vector<RotationKeyRecord> rotations;
    std::vector<AngleKeyRecord> angles;
    for (std::size_t i = 0; i < times.size(); ++i) {
      vectors.push_back(At(static_cast<float>(i + 1)));
      rotations.push_back({static_cast<float>(10 * i), {0, 0, 1}});
      angles.push_back({static_cast<float>(i + 1), {0, 0}});
    }
    auto vector = Track(times, vectors);
    RotationTrack rotation;
    auto rotationPayload = Payload(times, rotations);
    rotation.ReadKeys(rotationPayload, static_cast<std::int32_t>(times.size()));
    AngleTrack angle(0);
    auto anglePayload = Payload(times, angles);
    angle.ReadKeys(anglePayload, static_cast<std::int32_t>(times.size()));
    for (int pass = 0; pass < 2; ++pass) {
      for (float t : asked) {
        const float x = vector.EvaluateLinear(t).x;
        EXPECT_TRUE(x >= 1 && x <= static_cast<float>(times.size())) << x << " at " << t;
        vector.Evaluate(t);
        EXPECT_LE(std::fabs(rotation.Evaluate(t).w), 1.0f + 1e-5f);
        const float a = angle.Evaluate(t) / kRadiansPerDegree;
        EXPECT_TRUE(a >= 1 - 1e-4f && a <= static_cast<float>(times.size()) + 1e-4f) << a;
      }
      std::reverse(asked.begin(), asked.end());
    }
    // NaN asked, or NaN as the first time, holds the first key.
    EXPECT_EQ(vector.EvaluateLinear(nan).x, 1) << times.size();
  }
}

TEST(VectorTrack, KeyCountZeroKeepsTheInitialKey) {
  VectorTrack track(D3DXVECTOR3{4, 5, 6});
  ByteReader empty;
  track.ReadKeys(empty, 0);
  EXPECT_EQ(track.KeyCount(), 1);
  EXPECT_EQ(track.Evaluate(3).y, 5);
}

TEST(VectorTrack, ShortPayloadIsDamagedData) {
  VectorTrack track(D3DXVECTOR3{0, 0, 0});
  auto reader = Payload<VectorKeyRecord>({0, 10}, {At(0)});
  EXPECT_THROW(track.ReadKeys(reader, 2), std::runtime_error);
  ByteReader negative;
  EXPECT_THROW(track.ReadKeys(negative, -1), std::runtime_error);
}

TEST(RotationTrack, AnglesAreNegatedAndInterpolatedSpherically) {
  RotationTrack track;
  const std::vector<RotationKeyRecord> keys = {{0, {0, 0, 1}}, {90, {0, 0, 1}}};
  auto reader = Payload({0.0f, 10.0f}, keys);
  track.ReadKeys(reader, 2);
  // -90 degrees about z: (0, 0, -sin 45°, cos 45°).
  const auto last = track.Evaluate(10);
  EXPECT_NEAR(last.z, -0.7071068f, 1e-6);
  EXPECT_NEAR(last.w, 0.7071068f, 1e-6);
  const auto half = track.Evaluate(5);  // -45 degrees
  EXPECT_NEAR(half.z, -0.3826834f, 1e-5);
  EXPECT_NEAR(half.w, 0.9238795f, 1e-5);
  EXPECT_EQ(RotationTrack().Evaluate(3).w, 1);
}

TEST(AngleTrack, DegreesBecomeRadiansLinearly) {
  EXPECT_FLOAT_EQ(AngleTrack(60).Evaluate(0), 60 * 0.017453292f);
  AngleTrack track(45);
  const std::vector<AngleKeyRecord> keys = {{30, {99, 99}}, {60, {-1, -1}}};
  auto reader = Payload({0.0f, 10.0f}, keys);
  track.ReadKeys(reader, 2);
  EXPECT_FLOAT_EQ(track.Evaluate(-1), 30 * 0.017453292f);
  EXPECT_NEAR(track.Evaluate(5), 45 * 0.017453292f, 1e-6);
  EXPECT_FLOAT_EQ(track.Evaluate(10), 60 * 0.017453292f);
}

}  // namespace
