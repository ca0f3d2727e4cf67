/*
 * Gathers the world-space shape of the level's immovable colliders for navigation, boxes first and
 * then mesh triangles, reading the World afresh on each call.
 */
#include "platform/nav/ColliderGeometry.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"

namespace hollow {

namespace {
// Triggers don't block movement, and a collider attached to a rigidbody may move.
bool IsStatic(const Collider& c) {
  return c.isActiveAndEnabled() && !c.isTrigger && c.attachedRigidbody() == nullptr;
}
}  // namespace

NavGeometry ColliderGeometry::Collect(World& world) {
  NavGeometry out;
  for (BoxCollider* box : world.FindObjectsOfType<BoxCollider>()) {
    if (!IsStatic(*box)) continue;
    // Applied right to left: with size 2 and center 3 along x, local 0.5 scales to 1, then shifts
    // to 4. Swapping the two would scale the center too.
    glm::mat4 m = box->transform()->localToWorldMatrix() *
                  glm::translate(glm::mat4(1), box->center) * glm::scale(glm::mat4(1), box->size);
    out.AddBox(m);
  }
  for (MeshCollider* mesh : world.FindObjectsOfType<MeshCollider>()) {
    if (!IsStatic(*mesh)) continue;
    const auto& v = mesh->vertices;
    const auto& t = mesh->triangles;
    Transform* tr = mesh->transform();
    // Seven indices give two triangles; the leftover is ignored, and an empty list never enters
    // the loop.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      size_t a = static_cast<size_t>(t[i]), b = static_cast<size_t>(t[i + 1]),
             c = static_cast<size_t>(t[i + 2]);
      // A broken mesh is the mesh collider's to report; it adds nothing here.
      if (t[i] < 0 || t[i + 1] < 0 || t[i + 2] < 0 || a >= v.size() || b >= v.size() ||
          c >= v.size())
        continue;
      out.AddTriangle(tr->TransformPoint(v[a]), tr->TransformPoint(v[b]), tr->TransformPoint(v[c]));
    }
  }
  return out;
}

}  // namespace hollow
