#include "platform/physics/MeshCollider.h"

#include <cstdint>

namespace hollow {

HOLLOW_TYPE(MeshCollider) {
  t.Field("vertices", &MeshCollider::vertices).Field("triangles", &MeshCollider::triangles);
}

void MeshCollider::SetMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles) {
  vertices = std::move(newVertices);
  triangles = std::move(newTriangles);
  ++revision_;
}

ColliderShape MeshCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Mesh;
  // Sizes and storage join the revision so that a plain assignment is noticed too.
  uint64_t h = revision_;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(vertices.size());
  mix(triangles.size());
  mix(reinterpret_cast<std::uintptr_t>(vertices.data()));
  mix(reinterpret_cast<std::uintptr_t>(triangles.data()));
  s.revision = h;
  return s;
}

}  // namespace hollow
