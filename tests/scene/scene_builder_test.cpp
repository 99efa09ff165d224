// The scene builder's geometry: OBJ files and generated shapes, wound to face outwards, written
// indexed when that is smaller.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string_view>

#include "scene/mesh.h"
#include "scene_fixture.h"
#include "tools/scene_builder/geometry.h"
#include "tools/scene_builder/obj_reader.h"

namespace {

// Checks generated shapes, OBJ reading and the writing of both as mesh records, in rising order of
// dependence. The shape and smoothing tests pass their Geometry through one shared check that
// compares winding with normals, while the parsing tests compare exact indices, normals and error
// texts. The last test writes geometry into a scene file and loads it again, so writer and loader
// must agree. The tests share no state, and table-driven ones print the failing input where a
// message is attached.
float Dot(float ax, float ay, float az, float bx, float by, float bz) {
  return ax * bx + ay * by + az * bz;
}

// Every triangle that is not degenerate winds counter-clockwise around its corners' normals,
// and every normal has unit length.
void ExpectFacingItsNormals(const Geometry& geometry, const char* what) {
  // The loop below reads three indices at a time, so a partial triangle must stop here. ASSERT
  // leaves only this helper; the calling test carries on.
  ASSERT_EQ(geometry.indices.size() % 3, 0u) << what;
  for (const SceneVertex& v : geometry.vertices) {
    EXPECT_NEAR(Dot(v.nx, v.ny, v.nz, v.nx, v.ny, v.nz), 1.0f, 1e-4) << what;
  }
  for (std::size_t i = 0; i < geometry.indices.size(); i += 3) {
    // at() throws for an index beyond the vertices, so a bad index fails the test instead of
    // reading stray memory.
    const SceneVertex& a = geometry.vertices.at(geometry.indices[i]);
    const SceneVertex& b = geometry.vertices.at(geometry.indices[i + 1]);
    const SceneVertex& c = geometry.vertices.at(geometry.indices[i + 2]);
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    // Cross product of the edges from a: corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), towards a
    // viewer who sees them counter-clockwise.
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    if (Dot(nx, ny, nz, nx, ny, nz) < 1e-10f) continue;
    // The normals are summed, not averaged, because only the sign matters.
    EXPECT_GT(Dot(nx, ny, nz, a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz), 0)
        << what << " triangle " << i / 3;
  }
}

TEST(SceneBuilderShapes, FaceOutwardsWithTheirCounts) {
  const Geometry box = MakeBox(2, 4, 6);
  // Four corners for each of six faces: a corner shared by three faces needs three normals.
  EXPECT_EQ(box.vertices.size(), 24u);
  EXPECT_EQ(box.indices.size(), 36u);
  ExpectFacingItsNormals(box, "box");
  for (const SceneVertex& v : box.vertices) {
    EXPECT_EQ(std::fabs(v.x), 1);
    EXPECT_EQ(std::fabs(v.y), 2);
    EXPECT_EQ(std::fabs(v.z), 3);
    // The helper would also accept a box with winding and normals both reversed; this rules that
    // out, as the box is centred on the origin.
    EXPECT_GT(Dot(v.x, v.y, v.z, v.nx, v.ny, v.nz), 0);  // outwards
  }
  const Geometry sphere = MakeSphere(2, 8, 4);
  // Eight segments take nine columns and four rings five rows.
  EXPECT_EQ(sphere.vertices.size(), 9u * 5u);
  EXPECT_EQ(sphere.indices.size(), 8u * 4u * 6u);
  ExpectFacingItsNormals(sphere, "sphere");
  ExpectFacingItsNormals(MakeTorus(3, 1, 12, 6), "torus");
  ExpectFacingItsNormals(MakePlane(4, 4, 2), "plane");
  EXPECT_EQ(MakePlane(4, 4, 2).indices.size(), 24u);
  EXPECT_THROW(MakeSphere(1, 2, 4), std::runtime_error);
  EXPECT_THROW(MakeTorus(1, 1, 3, 1000), std::runtime_error);
}

TEST(SceneBuilderObj, NormalsGiven) {
  // The last corner's -1 counts back from the newest position, so it means the fourth. The line
  // also ends in a carriage return, which must not spoil the final index.
  const Geometry quad = ReadObj(
      "# a quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 2\n"
      "o quad\nusemtl none\nf 1/1/1 2/1/1 3/2/1 -1/2/1\r\n",
      "quad.obj");
  EXPECT_EQ(quad.vertices.size(), 4u);
  EXPECT_EQ(quad.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(quad.vertices[0].nz, 2);  // as given; the loader normalises
  EXPECT_EQ(quad.vertices[2].v, 0);   // v flipped
}

// A cube without normals or texture coordinates, its faces in smoothing groups: corners share
// a vertex, and a normal, only with the faces of their own group.
TEST(SceneBuilderObj, SmoothingGroupsDecideWhichFacesShareNormals) {
  constexpr std::string_view kCorners =
      "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n";
  // The bottom counts as a side here: five quads, hence the 30 indices checked below.
  constexpr std::string_view kSides = "f 1 4 3 2\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";
  constexpr std::string_view kTop = "f 5 6 7 8\n";
  const struct {
    std::string groups;  // what comes before the sides, and before the top
    std::string top;
    // Six faces with four corners each make 24, full sharing makes 8, and a separate top adds its
    // own 4 to those 8.
    std::size_t vertices;
    bool roundSides;  // the sides' normals averaged, else along the axes
    bool roundTop;    // the top shares the sides' normals
  } cases[] = {
      {"", "", 24, false, false},  // no group: flat
      {"s off\n", "", 24, false, false},
      {"s 0\n", "", 24, false, false},
      {"s 1\n", "", 8, true, true},
      {"s 1\n", "s off\n", 12, true, false},  // the top flat, with corners of its own
      {"s 1\n", "s 2\n", 12, true, false},
      {"s 2\n", "s 2\n", 8, true, true},
  };
  for (const auto& c : cases) {
    // A group stays in force until the next s line, so an empty c.top puts the top in the sides'
    // group.
    const std::string text =
        std::string(kCorners) + c.groups + std::string(kSides) + c.top + std::string(kTop);
    const Geometry cube = ReadObj(text, "cube.obj");
    EXPECT_EQ(cube.vertices.size(), c.vertices) << text;
    EXPECT_EQ(cube.indices.size(), 36u);
    ExpectFacingItsNormals(cube, text.c_str());
    for (std::size_t i = 0; i < 30; ++i) {  // the sides' corners
      const SceneVertex& v = cube.vertices[cube.indices[i]];
      if (c.roundSides) {
        // Along the diagonal where three faces meet; level at the top of the sides without it.
        const bool level = v.z > 0 && !c.roundTop;
        // At corner (1,1,1), three faces give 1/√3 = 0.577; without the top, +x and +y alone give
        // 1/√2 = 0.707.
        EXPECT_NEAR(v.nx, v.x / std::sqrt(level ? 2.0f : 3.0f), 1e-5) << text;
        EXPECT_NEAR(v.nz, level ? 0 : v.z / std::sqrt(3.0f), 1e-5) << text;
      } else {
        // For a unit vector the absolute components add up to 1 only along an axis.
        EXPECT_EQ(std::fabs(v.nx) + std::fabs(v.ny) + std::fabs(v.nz), 1) << text;
      }
    }
  }
}

TEST(SceneBuilderObj, CommentsEndLinesAndBackslashesJoinThem) {
  const Geometry triangle = ReadObj(
      "v 0 0 0 # the origin\nv 2 0 0\\\n\n"
      "v 0 2 \\\n  0\n"
      "f 1 2 \\ # a comment after the backslash\n 3 # a triangle\n"
      "# a comment that ends in a backslash ends there \\\nf 3 2 1\n",
      "joined.obj");
  // Six vertices show that the face after the comment's backslash was read as a line of its own;
  // its reversed winding gives the opposite normal.
  ASSERT_EQ(triangle.vertices.size(), 6u);
  EXPECT_EQ(triangle.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(triangle.vertices[2].y, 2);
  EXPECT_EQ(triangle.vertices[0].nz, 1);
  EXPECT_EQ(triangle.vertices[3].nz, -1);
}

TEST(SceneBuilderObj, MistakesNameFileAndLine) {
  const struct {
    const char* text;
    const char* failure;
  } cases[] = {
      {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "bad.obj:3: position index 3 out of range"},
      {"v 0 0\n", "bad.obj:1: expected a number"},
      {"v 0 0 0\nf 1 1\n", "bad.obj:2: a face needs three corners"},
      {"v 0 0 0\nf 1 x 1\n", "bad.obj:2: bad position index 'x'"},
      {"v 0 0 0\nf 1//1 1 1\n", "bad.obj:2: normal index 1 out of range"},
      {"v 0 0 0\nv 1 0 0\nf 1 \\\n 2 \\\n 3\n", "bad.obj:3: position index 3 out of range"},
      {"s\n", "bad.obj:1: s needs a smoothing group number or off"},
      {"s on\n", "bad.obj:1: bad smoothing group 'on'"},
  };
  for (const auto& c : cases) {
    try {
      ReadObj(c.text, "bad.obj");
      // Reached only when the bad text was accepted, which would otherwise pass unnoticed.
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& failure) {
      EXPECT_STREQ(failure.what(), c.failure);
    }
  }
}

using SceneBuilderGeometry = SceneTest;

TEST_F(SceneBuilderGeometry, WrittenIndexedWhenSmaller) {
  // The box's 36 indices save 12 repeated vertices, but a lone triangle repeats none, so indices
  // would only add bytes.
  const struct {
    Geometry geometry;
    bool indexed;
    std::uint32_t vertices;
  } cases[] = {
      {MakeBox(1, 1, 1), true, 24},
      {Geometry{SquareFacingMinusY(0, 0, 0, 1), {0, 1, 2}}, false, 3},
  };
  for (const auto& c : cases) {
    ObjectRecordWriter record(MakeObjectHeader(kMeshKind, 0));
    WriteGeometry(record, c.geometry);
    SceneFileWriter file;
    file.objects.push_back(record);
    const auto world = Loaded(file);
    ASSERT_EQ(world.opaqueObjects().size(), 1u);
    // The cast throws if the loaded object is not a Mesh. The reference points into world, which
    // must outlive it.
    const auto& mesh = dynamic_cast<const Mesh&>(*world.opaqueObjects()[0]);
    EXPECT_EQ(mesh.indexed(), c.indexed);
    EXPECT_EQ(mesh.vertexCount(), c.vertices);
    EXPECT_EQ(mesh.primitiveCount(), c.geometry.indices.size() / 3);
  }
}

}  // namespace
