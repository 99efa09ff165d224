/*
 * Turns OBJ text into one indexed triangle mesh in two passes. ReadObj joins continued lines into
 * statements and feeds them in order to ObjParser, which stores the numbers, resolves face indices
 * against what has been read so far and keeps the triangles' corners. Finish builds vertices only
 * after the last statement, because a smoothing group's sum of normals is complete only when all
 * its faces are in. It looks up positions, coordinates and normals without checks of its own,
 * relying on Index having refused any that are out of range.
 */
#include "tools/scene_builder/obj_reader.h"

#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// One corner of a face: positions, texture coordinates and normals, counted from 0; -1 where
// the corner names none.
using Corner = std::array<long, 3>;

// A triangle's corner with what shades it where it has no normal of its own: its smoothing
// group (greater than 0), or the face it belongs to, as minus its number counted from 1.
struct ShadedCorner {
  Corner corner;
  long shading;
};

// A zero vector comes back as it is, so a polygon without area gets a zero normal instead of a
// division by zero.
Vec3 Normalised(Vec3 n) {
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  return length > 0 ? Vec3{n.x / length, n.y / length, n.z / length} : n;
}

Vec3 Sum(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

class ObjParser {
 public:
  explicit ObjParser(const std::string& fileName) : fileName_(fileName) {}

  void Statement(std::string_view statement, int number) {
    number_ = number;
    std::istringstream in{std::string(statement)};
    std::string keyword;
    // Blank and comment-only lines arrive as a lone space and end here.
    if (!(in >> keyword)) return;
    if (keyword == "v") positions_.push_back(Numbers(in, 3));
    if (keyword == "vn") normals_.push_back(Numbers(in, 3));
    if (keyword == "vt") {
      // Only u is required: "vt 0.5" leaves v at 0, and a third number is read but dropped.
      const Vec3 uv = Numbers(in, 1);
      coordinates_.push_back({uv.x, uv.y, 0});
    }
    if (keyword == "f") Face(in);
    if (keyword == "s") SmoothingGroup(in);
  }

  Geometry Finish() const {
    Geometry geometry;
    // Corners are shared where they name the same things and are shaded alike.
    std::map<std::tuple<Corner, long>, std::uint32_t> shared;
    for (const ShadedCorner& shaded : corners_) {
      const Corner& corner = shaded.corner;
      // Corners with their own normal all use 0, which neither a group (above 0) nor a flat face
      // (below 0) can have, so they are shared across groups and faces.
      const long shading = corner[2] >= 0 ? 0 : shaded.shading;
      // The size before the push is the index the new vertex will get; for a key already present,
      // try_emplace keeps the index stored earlier.
      const auto [found, added] = shared.try_emplace(
          {corner, shading}, static_cast<std::uint32_t>(geometry.vertices.size()));
      if (added) {
        const Vec3& p = positions_[static_cast<std::size_t>(corner[0])];
        const Vec3 n = corner[2] >= 0 ? normals_[static_cast<std::size_t>(corner[2])]
                                      : ShadingNormal(corner[0], shading);
        const Vec3 uv = corner[1] >= 0 ? coordinates_[static_cast<std::size_t>(corner[1])] : Vec3{};
        geometry.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, uv.x, 1 - uv.y});
      }
      geometry.indices.push_back(found->second);
    }
    return geometry;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error(fileName_ + ":" + std::to_string(number_) + ": " + what);
  }

  Vec3 Numbers(std::istringstream& in, int required) {
    float values[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      if (!(in >> values[i])) {
        if (i < required) Fail("expected a number");
        break;
      }
    }
    return {values[0], values[1], values[2]};
  }

  // Turns an OBJ index into one counted from 0. With a count of 8, "1" gives 0, "8" gives 7, "-1"
  // gives 7 and "-8" gives 0, while "0", "9" and "-9" fail.
  long Index(const std::string& text, std::size_t count, const char* what) {
    std::size_t used = 0;
    long value = 0;
    try {
      value = std::stol(text, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // Catches trailing characters as in "3x", and numbers too large for long. Empty text, as after
    // the last slash of "2//", passes here (0 equals 0) and fails below because value is still 0.
    if (used != text.size()) Fail(std::string("bad ") + what + " index '" + text + "'");
    const long index = value < 0 ? static_cast<long>(count) + value : value - 1;
    if (value == 0 || index < 0 || index >= static_cast<long>(count)) {
      Fail(std::string(what) + " index " + text + " out of range");
    }
    return index;
  }

  void Face(std::istringstream& in) {
    std::vector<Corner> polygon;
    std::string word;
    while (in >> word) {
      Corner corner = {-1, -1, -1};
      const auto slash = word.find('/');
      corner[0] = Index(word.substr(0, slash), positions_.size(), "position");
      if (slash != std::string::npos) {
        const auto second = word.find('/', slash + 1);
        // Without a second slash the count is huge and substr stops at the end of the word. In
        // "7//3" the part is empty, so the corner keeps -1 for its texture coordinate.
        const std::string uv = word.substr(slash + 1, second - slash - 1);
        if (!uv.empty()) corner[1] = Index(uv, coordinates_.size(), "texture coordinate");
        if (second != std::string::npos) {
          corner[2] = Index(word.substr(second + 1), normals_.size(), "normal");
        }
      }
      polygon.push_back(corner);
    }
    if (polygon.size() < 3) Fail("a face needs three corners");
    const Vec3 normal = PolygonNormal(polygon);
    faceNormals_.push_back(Normalised(normal));
    // Uses the size after the push, so the first face gets -1, which ShadingNormal turns back into
    // element 0.
    const long shading = group_ > 0 ? group_ : -static_cast<long>(faceNormals_.size());
    if (group_ > 0) {
      // Each polygon adds its normal once to each of its corners' positions, so a quad weighs
      // as much as its split into two triangles.
      for (const Corner& corner : polygon) {
        Vec3& sum = groupSums_[{corner[0], group_}];
        // Adds the normal before normalising, so larger faces weigh more in the smoothed result.
        sum = Sum(sum, normal);
      }
    }
    // Corners 0 1 2 3 become the triangles 0 1 2 and 0 2 3.
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
      for (const Corner& corner : {polygon[0], polygon[i], polygon[i + 1]}) {
        corners_.push_back({corner, shading});
      }
    }
  }

  // "s off" or "s 0" ends smoothing; "s N" puts the faces that follow into group N.
  void SmoothingGroup(std::istringstream& in) {
    std::string group;
    if (!(in >> group)) Fail("s needs a smoothing group number or off");
    if (group == "off") {
      group_ = 0;
      return;
    }
    std::size_t used = 0;
    try {
      group_ = std::stol(group, &used);
    } catch (const std::exception&) {
      // The word is not empty, so 0 makes the length check below fail.
      used = 0;
    }
    if (used != group.size() || group_ < 0) Fail("bad smoothing group '" + group + "'");
  }

  // Newell's normal of the whole polygon, as long as twice its area.
  Vec3 PolygonNormal(const std::vector<Corner>& polygon) const {
    Vec3 n;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const Vec3& a = positions_[static_cast<std::size_t>(polygon[i][0])];
      const Vec3& b = positions_[static_cast<std::size_t>(polygon[(i + 1) % polygon.size()][0])];
      n = {n.x + (a.y - b.y) * (a.z + b.z), n.y + (a.z - b.z) * (a.x + b.x),
           n.z + (a.x - b.x) * (a.y + b.y)};
    }
    return n;
  }

  Vec3 ShadingNormal(long position, long shading) const {
    if (shading < 0) return faceNormals_[static_cast<std::size_t>(-shading - 1)];
    // The entry exists because Face adds one for every corner position of a polygon in a group.
    return Normalised(groupSums_.at({position, shading}));
  }

  std::string fileName_;
  int number_ = 0;
  std::vector<Vec3> positions_, normals_, coordinates_;
  long group_ = 0;  // the smoothing group of the faces that follow; 0 for none
  std::vector<Vec3> faceNormals_;
  std::map<std::pair<long, long>, Vec3> groupSums_;  // polygon normals by position and group
  std::vector<ShadedCorner> corners_;
};

}  // namespace

Geometry ReadObj(std::string_view text, const std::string& fileName) {
  ObjParser parser(fileName);
  std::string statement;
  int number = 0, first = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    // Each piece appended ends in a space, so the statement is empty only where a new one begins;
    // continued lines keep the first line's number.
    if (statement.empty()) first = number;
    line = line.substr(0, line.find('#'));
    // Also removes the carriage return of a CRLF line, which would otherwise hide a final
    // backslash.
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) {
      line.remove_suffix(1);
    }
    const bool continued = !line.empty() && line.back() == '\\';
    if (continued) line.remove_suffix(1);
    // The space keeps the last word of one line apart from the first word of the next.
    statement.append(line).append(" ");
    // A backslash on the last line has nothing to join, so the statement is handled as it stands.
    if (continued && !text.empty()) continue;
    parser.Statement(statement, first);
    statement.clear();
  }
  return parser.Finish();
}
