#include "tools/scene_builder/rotation_keys.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace {

constexpr double kHalfTurn = 180;
constexpr double kRadiansPerDegree = std::numbers::pi / 180;

struct Axis {
  double x, y, z;
};

struct Quaternion {
  double x, y, z, w;
};

Axis UnitAxis(const RotationKeyRecord& key) {
  const double length =
      std::sqrt(double{key.axis[0]} * key.axis[0] + double{key.axis[1]} * key.axis[1] +
                double{key.axis[2]} * key.axis[2]);
  return {key.axis[0] / length, key.axis[1] / length, key.axis[2] / length};
}

double Dot(const Axis& a, const Axis& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool WholeTurns(float angle) { return std::fmod(angle, 360.0f) == 0; }

Quaternion FromAngleAxis(double degrees, const Axis& axis) {
  const double half = degrees * kRadiansPerDegree / 2, s = std::sin(half);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

RotationKeyRecord ToKey(const Quaternion& q, const Axis& otherwise) {
  const double sine = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  const double degrees = 2 * std::atan2(sine, q.w) / kRadiansPerDegree;
  const Axis axis = sine > 1e-12 ? Axis{q.x / sine, q.y / sine, q.z / sine} : otherwise;
  return {static_cast<float>(degrees),
          {static_cast<float>(axis.x), static_cast<float>(axis.y), static_cast<float>(axis.z)}};
}

// The number of equal pieces that keep a turn of this many degrees under half a turn each, when
// the keys they need (with those already in out) stay within kMostRotationKeys.
int Pieces(double degrees, const RotationKeyList& out) {
  const double pieces = std::floor(std::fabs(degrees) / kHalfTurn) + 1;
  if (!(static_cast<double>(out.size()) + pieces <= kMostRotationKeys)) {
    throw std::runtime_error("turns so far that it would need more than " +
                             std::to_string(kMostRotationKeys) +
                             " keys, each under half a turn from the next");
  }
  return static_cast<int>(pieces);
}

using TimedKey = ObjectRecordWriter::Timed<RotationKeyRecord>;

float TimeBetween(const TimedKey& a, const TimedKey& b, int piece, int pieces) {
  return static_cast<float>(a.time + (double{b.time} - a.time) * piece / pieces);
}

// From a's angle to b's about one axis, b's angle being about that axis or its opposite.
void AddKeysAboutOneAxis(const TimedKey& a, const TimedKey& b, const Axis& axis, bool opposite,
                         RotationKeyList& out) {
  const double turn = (opposite ? -double{b.key.angle} : double{b.key.angle}) - a.key.angle;
  const int pieces = Pieces(turn, out);
  for (int piece = 1; piece < pieces; ++piece) {
    const double angle = a.key.angle + turn * piece / pieces;
    out.push_back(
        {TimeBetween(a, b, piece, pieces),
         {static_cast<float>(angle),
          {static_cast<float>(axis.x), static_cast<float>(axis.y), static_cast<float>(axis.z)}}});
  }
}

// The keys strictly between a and b, in description angles.
void AddKeysBetween(const TimedKey& a, const TimedKey& b, RotationKeyList& out) {
  if (!(b.time > a.time)) return;
  Axis from = UnitAxis(a.key), to = UnitAxis(b.key);
  if (WholeTurns(a.key.angle)) from = to;
  if (WholeTurns(b.key.angle)) to = from;
  const double alignment = Dot(from, to);
  if (std::fabs(alignment) > 1 - 1e-9) return AddKeysAboutOneAxis(a, b, from, alignment < 0, out);

  const Quaternion p = FromAngleAxis(a.key.angle, from), q = FromAngleAxis(b.key.angle, to);
  const double cosine = std::clamp(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w, -1.0, 1.0);
  const double arc = std::acos(cosine);  // half the turn, in radians
  // Opposite quaternions have no one arc between them; about different axes they are both all
  // but whole turns, whose axes hardly matter.
  if (arc > kHalfTurn / 2 * kRadiansPerDegree && std::sin(arc) < 1e-6) {
    return AddKeysAboutOneAxis(a, b, to, false, out);
  }
  const int pieces = Pieces(2 * arc / kRadiansPerDegree, out);
  for (int piece = 1; piece < pieces; ++piece) {
    const double f = static_cast<double>(piece) / pieces;
    const double wp = std::sin((1 - f) * arc) / std::sin(arc);
    const double wq = std::sin(f * arc) / std::sin(arc);
    const Quaternion between = {wp * p.x + wq * q.x, wp * p.y + wq * q.y, wp * p.z + wq * q.z,
                                wp * p.w + wq * q.w};
    out.push_back({TimeBetween(a, b, piece, pieces), ToKey(between, to)});
  }
}

}  // namespace

RotationKeyList PlayerRotationKeys(const RotationKeyList& described) {
  RotationKeyList keys;
  for (std::size_t i = 0; i < described.size(); ++i) {
    if (i > 0) AddKeysBetween(described[i - 1], described[i], keys);
    keys.push_back(described[i]);
  }
  // Negated, and 0 written as +0 rather than -0.
  for (auto& key : keys) key.key.angle = 0.0f - key.key.angle;
  return keys;
}
