#pragma once
// Triangle meshes on the CPU side: the shapes made in code and what mesh files
// load into. Coordinates are the game's (X right, Y up, Z forward, metres);
// triangles wind counter-clockwise seen from the side their normals face.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace hollow {

struct MeshVertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};  // unit length
  Vec2 uv{0};
};

class Mesh {
 public:
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // three per triangle, each < vertices.size()

  /// A 1 m cube centred on the origin.
  static Mesh Box();
  /// A 10 m square in the XZ plane facing up.
  static Mesh Plane();
  /// A sphere of radius 0.5 m.
  static Mesh Sphere();
  /// A capsule along Y, 2 m tall with radius 0.5 m.
  static Mesh Capsule();
  /// A closed cylinder along Y, 2 m tall with radius 0.5 m.
  static Mesh Cylinder();
  /// A closed cone along Y, 1 m tall with a base of radius 0.5 m, apex up.
  static Mesh Cone();
  /// The shape of a built-in name: "box", "plane", "sphere", "capsule", "cylinder" or "cone".
  static std::optional<Mesh> Builtin(std::string_view name);

  size_t triangleCount() const { return indices.size() / 3; }
  /// Smallest and largest corner of the vertices; both zero for an empty mesh.
  Vec3 boundsMin() const;
  Vec3 boundsMax() const;
};

}  // namespace hollow
