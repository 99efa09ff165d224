#include "tools/scene_builder/obj_reader.h"

#include <array>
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

class ObjParser {
 public:
  explicit ObjParser(const std::string& fileName) : fileName_(fileName) {}

  void Line(std::string_view line, int number) {
    number_ = number;
    std::istringstream in{std::string(line)};
    std::string keyword;
    if (!(in >> keyword) || keyword[0] == '#') return;
    if (keyword == "v") positions_.push_back(Numbers(in, 3));
    if (keyword == "vn") normals_.push_back(Numbers(in, 3));
    if (keyword == "vt") {
      const Vec3 uv = Numbers(in, 1);
      coordinates_.push_back({uv.x, uv.y, 0});
    }
    if (keyword == "f") Face(in);
  }

  Geometry Finish() {
    const auto smooth = SmoothNormals();
    Geometry geometry;
    std::map<Corner, std::uint32_t> shared;
    for (const Corner& corner : corners_) {
      const auto [found, added] =
          shared.try_emplace(corner, static_cast<std::uint32_t>(geometry.vertices.size()));
      if (added) {
        const Vec3& p = positions_[static_cast<std::size_t>(corner[0])];
        const Vec3 n = corner[2] >= 0 ? normals_[static_cast<std::size_t>(corner[2])]
                                      : smooth[static_cast<std::size_t>(corner[0])];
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

  long Index(const std::string& text, std::size_t count, const char* what) {
    std::size_t used = 0;
    long value = 0;
    try {
      value = std::stol(text, &used);
    } catch (const std::exception&) {
      used = 0;
    }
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
        const std::string uv = word.substr(slash + 1, second - slash - 1);
        if (!uv.empty()) corner[1] = Index(uv, coordinates_.size(), "texture coordinate");
        if (second != std::string::npos) {
          corner[2] = Index(word.substr(second + 1), normals_.size(), "normal");
        }
      }
      polygon.push_back(corner);
    }
    if (polygon.size() < 3) Fail("a face needs three corners");
    AddToSmoothNormals(polygon);
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
      corners_.insert(corners_.end(), {polygon[0], polygon[i], polygon[i + 1]});
    }
  }

  // Each polygon adds its normal (Newell's, of the whole polygon) once to each of its corners'
  // positions, so a quad weighs as much as its split into two triangles.
  void AddToSmoothNormals(const std::vector<Corner>& polygon) {
    Vec3 n;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const Vec3& a = positions_[static_cast<std::size_t>(polygon[i][0])];
      const Vec3& b = positions_[static_cast<std::size_t>(polygon[(i + 1) % polygon.size()][0])];
      n = {n.x + (a.y - b.y) * (a.z + b.z), n.y + (a.z - b.z) * (a.x + b.x),
           n.z + (a.x - b.x) * (a.y + b.y)};
    }
    smooth_.resize(positions_.size());
    for (const Corner& corner : polygon) {
      Vec3& sum = smooth_[static_cast<std::size_t>(corner[0])];
      sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
    }
  }

  std::vector<Vec3> SmoothNormals() const {
    std::vector<Vec3> normals = smooth_;
    normals.resize(positions_.size());
    for (Vec3& n : normals) {
      const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      if (length > 0) n = {n.x / length, n.y / length, n.z / length};
    }
    return normals;
  }

  std::string fileName_;
  int number_ = 0;
  std::vector<Vec3> positions_, normals_, coordinates_;
  std::vector<Vec3> smooth_;  // sums of the polygon normals around each position
  std::vector<Corner> corners_;
};

}  // namespace

Geometry ReadObj(std::string_view text, const std::string& fileName) {
  ObjParser parser(fileName);
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    parser.Line(line, ++number);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return parser.Finish();
}
