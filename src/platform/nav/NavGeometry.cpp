/*
 * Builds a triangle soup shape by shape and checks it before a bake. Each adder takes the current
 * vertex count as its base, appends its corners, then writes indices offset by that base, so
 * shapes never share vertices and earlier triangles stay valid. Adding validates nothing; Check
 * judges the whole soup afterwards.
 */
#include "platform/nav/NavGeometry.h"

#include <cmath>
#include <limits>
#include <utility>

namespace hollow {

void NavGeometry::AddTriangle(Vec3 a, Vec3 b, Vec3 c) {
  auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

void NavGeometry::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  // With 10 vertices present, the corners become 10 to 13 and the triangles (10, 11, 12) and (10,
  // 12, 13).
  auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c, d});
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// The box is the unit cube scaled to size and moved to the centre: x from 2 to 6 gives scale 4 and
// centre 4, so -0.5 and 0.5 land on 2 and 6.
void NavGeometry::AddBox(Vec3 min, Vec3 max) {
  glm::mat4 m(1);
  m[0][0] = max.x - min.x;
  m[1][1] = max.y - min.y;
  m[2][2] = max.z - min.z;
  m[3] = glm::vec4((min + max) * 0.5f, 1);
  AddBox(m);
}

void NavGeometry::AddBox(const glm::mat4& localToWorld) {
  auto base = static_cast<uint32_t>(vertices.size());
  for (int i = 0; i < 8; ++i) {
    Vec3 local((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    vertices.push_back(Vec3(localToWorld * glm::vec4(local, 1)));
  }
  // Corner i takes x from bit 0, y from bit 1, z from bit 2; faces wound outward.
  static constexpr uint32_t kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                            {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  // A mirroring placement turns the faces inside out unless the winding flips too.
  bool mirrored = glm::determinant(glm::mat3(localToWorld)) < 0;
  for (const auto& f : kFaces) {
    // Exchanging the second and fourth corner reverses both triangles but keeps them on the same
    // diagonal.
    uint32_t b = f[1], d = f[3];
    if (mirrored) std::swap(b, d);
    indices.insert(indices.end(),
                   {base + f[0], base + b, base + f[2], base + f[0], base + f[2], base + d});
  }
}

void NavGeometry::Append(const NavGeometry& other) {
  auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  for (uint32_t i : other.indices) indices.push_back(base + i);
}

std::string NavGeometry::Check() const {
  if (indices.empty()) return "it has no triangles";
  if (indices.size() % 3 != 0)
    return std::to_string(indices.size()) + " indices do not make whole triangles";
  if (vertices.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    return std::to_string(vertices.size()) + " vertices are more than a bake takes";
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vec3& v = vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return "vertex " + std::to_string(i) + " is not a finite point";
  }
  // The vectors are public, so indices may have been written without the adders.
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= vertices.size())
      return "index " + std::to_string(i) + " points at vertex " + std::to_string(indices[i]) +
             " of " + std::to_string(vertices.size());
  return {};
}

}  // namespace hollow
