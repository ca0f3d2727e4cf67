#pragma once
// Triangle soup in world space that a navigation mesh is baked from: the static
// surfaces of a level (floors, walls, ramps, furniture), as colliders describe them.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/engine/Math.h"

namespace hollow {

class NavGeometry {
 public:
  std::vector<Vec3> vertices;     // world space, metres
  std::vector<uint32_t> indices;  // three per triangle, into `vertices`

  size_t triangleCount() const { return indices.size() / 3; }
  bool empty() const { return indices.empty(); }

  // A triangle faces where (b - a) x (c - a) points; only faces turned upward (within
  // the bake's maximum slope) are walkable, the others only block.

  /// Adds one triangle.
  void AddTriangle(Vec3 a, Vec3 b, Vec3 c);
  /// Adds a flat four-cornered face as the triangles (a, b, c) and (a, c, d).
  void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);
  /// Adds the six outward faces of an axis-aligned box from `min` to `max` (metres).
  void AddBox(Vec3 min, Vec3 max);
  /// Adds the six outward faces of the unit cube (-0.5..0.5) placed by `localToWorld`,
  /// as the box collider of a moved, turned and scaled object gives it.
  void AddBox(const glm::mat4& localToWorld);
  /// Adds every triangle of `other`.
  void Append(const NavGeometry& other);

  /// Empty when the soup can be baked; otherwise what is wrong with it, naming the
  /// first bad index or vertex.
  std::string Check() const;
};

}  // namespace hollow
