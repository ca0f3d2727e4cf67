#pragma once
// Triangle-mesh collision geometry for static level parts (floors, stairs, walls).
// It never joins a Rigidbody: under one it stays static geometry that follows its
// object, and a warning says so. Used as a trigger, it reports only moving colliders.

#include <vector>

#include "platform/physics/Collider.h"

namespace hollow {

class MeshCollider : public Collider {
  HOLLOW_COMPONENT(MeshCollider, Collider)

 public:
  std::vector<Vec3> vertices;  // local positions before the object's scale
  std::vector<int> triangles;  // three vertex indices per triangle

  /// Replaces the mesh; the physics world rebuilds it before the next step or query.
  /// A mesh with a bad index or a non-finite vertex is logged and takes no part.
  void SetMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles);

  ColliderShape shape() const override;

 private:
  uint64_t revision_ = 0;
};

}  // namespace hollow
