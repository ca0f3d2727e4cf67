/*
 * Checks mesh geometry from two sources, the built-in shapes and OBJ text. Both go through
 * ExpectWellFormed, which ties triangle winding, index range and normal length together. The OBJ
 * tests also fix how indices are read and what a refused file's message says.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Mesh.h"
#include "platform/render/ObjParser.h"

namespace hollow {
namespace {

// Every triangle must face the way its corners' normals point, or back-face culling
// throws it away; every index must name a vertex.
void ExpectWellFormed(const Mesh& m, const std::string& what) {
  // A failed ASSERT leaves only this helper, and the calling test goes on. The range check on
  // indices has to come before the loop that uses them to reach vertices.
  ASSERT_FALSE(m.indices.empty()) << what;
  ASSERT_EQ(m.indices.size() % 3, 0u) << what;
  for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << what;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const auto& a = m.vertices[m.indices[t]];
    const auto& b = m.vertices[m.indices[t + 1]];
    const auto& c = m.vertices[m.indices[t + 2]];
    // Corner order sets the sign. For (0,0,0), (0,0,1), (1,0,1) the edges are (0,0,1) and (1,0,1),
    // and their cross product is (0,1,0), which faces up. Swapping two corners would turn it down.
    Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0) << what << " triangle " << t / 3;
  }
  for (const auto& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1, 1e-4) << what;
}

TEST(MeshTest, BuiltInShapesAreClosedFacingOutAndSized) {
  struct Case {
    const char* name;
    Vec3 min, max;
  } cases[] = {
      {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"plane", {-5, 0, -5}, {5, 0, 5}},
      {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    auto m = Mesh::Builtin(c.name);
    ASSERT_TRUE(m) << c.name;
    ExpectWellFormed(*m, c.name);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(m->boundsMin()[k], c.min[k], 1e-3) << c.name << " axis " << k;
      EXPECT_NEAR(m->boundsMax()[k], c.max[k], 1e-3) << c.name << " axis " << k;
    }
    // Outward: every vertex normal points away from the centre (the plane's, up).
    for (const auto& v : m->vertices) {
      Vec3 away = std::string(c.name) == "plane" ? Vec3(0, 1, 0) : v.position;
      // A vertex at the centre has no outward direction to compare with, so it is passed over.
      if (glm::length(away) > 1e-3f) {
        EXPECT_GE(glm::dot(v.normal, away), -1e-3f) << c.name;
      }
    }
  }
  // Names are matched with their case, and an unknown one gives no mesh instead of a default
  // shape.
  EXPECT_FALSE(Mesh::Builtin("Box"));
  EXPECT_FALSE(Mesh::Builtin(""));
}

TEST(ObjParserTest, ReadsPolygonsIndexFormsAndComputesMissingNormals) {
  // Negative indices count back from the last position read: with four positions, -4, -2 and -1
  // are corners 1, 3 and 4. Corner 4 of the quad and the whole second face name no normal, so the
  // parser must compute one, here pointing up.
  std::string error;
  auto m = ObjParser::Parse(R"(# a unit square facing up, as a quad
o Square
v 0 0 0
v 0 0 1
v 1 0 1
v 1 0 0
vt 0 0
vt 1 1
vn 0 1 0
f 1/1/1 2/2/1 3//1 4
f -4 -2 -1
)",
                            "square.obj", &error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->triangleCount(), 3u);  // the quad makes two, the triangle one
  ExpectWellFormed(*m, "square.obj");
  EXPECT_EQ(m->vertices[1].uv, Vec2(1, 1));
  for (const auto& v : m->vertices) EXPECT_NEAR(v.normal.y, 1, 1e-5);
}

TEST(ObjParserTest, BadFilesNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "m.obj:3: position index 3 out of range (2 read)"},
      {"v 0 0\n", "m.obj:1: v needs 3 numbers"},
      {"v 0 0 nan\n", "m.obj:1: v needs 3 numbers"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", "m.obj:4: a face needs at least 3 corners"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/5 2 3\n", "m.obj:4: texture coordinate index"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x\n", "m.obj:4: bad face corner \"x\""},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "m.obj:4: bad face corner \"0\""},
      {"vn 0 0 0\n", "m.obj:1: vn has zero length"},
      {"v 0 0 0\n", "m.obj:1: no faces"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ObjParser::Parse(c.text, "m.obj", &error)) << c.text;
    // Some expected messages are only the beginning of the real one, so this searches instead of
    // comparing.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
  }
  std::string error;
  // The first path is the one opened and the second is the name shown in errors, which the exact
  // comparison below confirms.
  EXPECT_FALSE(ObjParser::ParseFile("/nonexistent/chair.obj", "content/meshes/chair.obj", &error));
  EXPECT_EQ(error, "content/meshes/chair.obj: cannot be read");
}

}  // namespace
}  // namespace hollow
