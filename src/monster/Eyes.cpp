/*
 * Casts a fan of rays from the chaser's eyes and sets _isChasing on its EnemyAI when a ray stops
 * on a player. In a drawn World, DrawVisionCone casts every ray and uses the distances for the
 * mesh and the strips that Start created. Otherwise LookForPlayers first collects balls around
 * nearby players and casts only the rays that cross one. Both paths share RayAngle, which relies
 * on Start having turned VisionAngle into radians.
 */
#include "monster/Eyes.h"

#include "platform/engine/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "monster/EnemyAI.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"

namespace hollow {

namespace {
constexpr const char* kPlayerTag = "Player";  // the engine names tags, not layers
constexpr float kStripWidth = 0.03f;
}  // namespace

HOLLOW_TYPE(Eyes) {
  t.Field("AI", &Eyes::AI)
      .Field("VisionConeMaterial", &Eyes::VisionConeMaterial)
      .Field("VisionRange", &Eyes::VisionRange)
      .Field("VisionAngle", &Eyes::VisionAngle)
      .Field("VisionObstructingLayer", &Eyes::VisionObstructingLayer)
      .Field("VisionConeResolution", &Eyes::VisionConeResolution);
}

void Eyes::Start() {
  // Converted in place, so this must happen just once: 90 becomes about 1.571.
  VisionAngle *= math::kDeg2Rad;
  if (VisionConeResolution < 2) {
    log().Warning(describe() + ": VisionConeResolution " + std::to_string(VisionConeResolution) +
                  " leaves no cone; it needs at least 2 rays");
    return;
  }
  // Never more strips than rays, so that each strip can have a ray of its own.
  int strips = std::min(kDrawnStrips, static_cast<int>(VisionConeResolution));
  for (int k = 0; k < strips; ++k) {
    Object* strip = world()->CreateObject("ConeStrip", transform());
    auto* r = strip->AddComponent<MeshRenderer>();
    r->color = VisionConeMaterial;
    r->emission = {VisionConeMaterial.r * 0.3f, VisionConeMaterial.g * 0.3f,
                   VisionConeMaterial.b * 0.3f, 1};
    r->castShadows = false;
    strips_.emplace_back(strip);
  }
}

void Eyes::Update() {
  DrawVisionCone();
}

std::vector<Eyes::Reach> Eyes::PlayersWithinReach() {
  constexpr float kSlack = 0.1f;  // the overlap test and the rays round differently
  auto player = [](const Object& o) { return o.CompareTag(kPlayerTag); };
  std::vector<Reach> near;
  for (Collider* c :
       Physics::OverlapSphere(transform()->position(), VisionRange + kSlack, VisionObstructingLayer,
                              QueryTriggerInteraction::UseGlobal, player)) {
    // A ball round the collider, from its own fields.
    ColliderShape shape = c->shape();
    Transform* t = c->transform();
    Vec3 scale = glm::abs(t->lossyScale());
    // The largest axis scale is used for the whole ball, so it still holds a collider stretched
    // along one axis.
    float grow = std::max({scale.x, scale.y, scale.z});
    float radius = std::numeric_limits<float>::infinity();  // a mesh: every ray may meet it
    switch (shape.kind) {
      case ColliderShape::Kind::Box:
        // Half the box's diagonal: a 2 by 2 by 1 box has a diagonal of 3 and so a radius of 1.5.
        radius = glm::length(shape.size) * 0.5f * grow;
        break;
      case ColliderShape::Kind::Sphere:
        radius = std::abs(shape.radius) * grow;
        break;
      case ColliderShape::Kind::Capsule:
        radius = std::max(std::abs(shape.height) * 0.5f, std::abs(shape.radius)) * grow;
        break;
      case ColliderShape::Kind::Mesh:
        break;
    }
    near.push_back({t->TransformPoint(shape.center), radius + kSlack});
  }
  return near;
}

float Eyes::RayAngle(int k) const {
  const float A = VisionAngle;
  // The first and last rays lie on the cone's edges: 5 rays over 90 degrees point at -45, -22.5,
  // 0, 22.5 and 45. Dividing by the gaps between rays is why at least 2 are needed.
  return -A / 2 + static_cast<float>(k) * A / static_cast<float>(VisionConeResolution - 1);
}

void Eyes::LookForPlayers() {
  std::vector<Reach> near = PlayersWithinReach();
  if (near.empty()) return;
  const int n = VisionConeResolution;
  Transform* self = transform();
  EnemyAI* ai = AI.get();
  Vec3 origin = self->position();
  Physics::QueryBurst burst;
  for (int k = 0; k < n; ++k) {
    float a = RayAngle(k);
    Vec3 direction = std::cos(a) * self->forward() + std::sin(a) * self->right();
    // Only a ray that passes through a player's ball can end on the player.
    bool passes = false;
    for (const Reach& r : near) {
      // Distance along the ray to the point nearest the ball's centre, clamped so that points
      // behind the eyes or beyond the range do not count.
      float along = std::clamp(glm::dot(r.centre - origin, direction), 0.0f, VisionRange);
      passes = passes || glm::distance(r.centre, origin + direction * along) <= r.radius;
    }
    if (!passes) continue;
    RaycastHit hit;
    // Passing through a ball is not enough: a wall may be hit first. The layer mask must therefore
    // cover players as well as obstacles.
    if (!Physics::Raycast(origin, direction, hit, VisionRange, VisionObstructingLayer)) continue;
    Object* seen = hit.object;
    if (ai && seen && seen->CompareTag(kPlayerTag) && !ai->_isChasing && ai->_CanChase) {
      ai->_isChasing = true;
      return;
    }
  }
}

void Eyes::DrawVisionCone() {
  const int n = VisionConeResolution;
  if (n < 2) return;
  // Unseen, the cone only matters for starting the chase.
  if (!world()->drawn()) {
    LookForPlayers();
    return;
  }
  Transform* self = transform();
  EnemyAI* ai = AI.get();
  Mesh& mesh = VisionConeMesh;
  // One vertex more than there are rays; vertex 0 keeps its default position as the apex.
  mesh.vertices.assign(static_cast<size_t>(n) + 1, MeshVertex{});
  std::vector<float> distances(static_cast<size_t>(n));
  {
    // Nothing moves between the rays of one cone.
    Physics::QueryBurst burst;
    for (int k = 0; k < n; ++k) {
      float a = RayAngle(k);
      Vec3 direction = std::cos(a) * self->forward() + std::sin(a) * self->right();
      RaycastHit hit;
      float distance = VisionRange;
      if (Physics::Raycast(self->position(), direction, hit, VisionRange, VisionObstructingLayer)) {
        Object* seen = hit.object;
        // The loop carries on after a sighting, because the mesh needs the distance of every ray.
        if (ai && seen && seen->CompareTag(kPlayerTag) && !ai->_isChasing && ai->_CanChase)
          ai->_isChasing = true;
        distance = hit.distance;
      }
      distances[static_cast<size_t>(k)] = distance;
      // In local space x is right and z is forward, matching the world direction cast above.
      mesh.vertices[static_cast<size_t>(k) + 1].position =
          Vec3(std::sin(a) * distance, 0, std::cos(a) * distance);
    }
  }
  mesh.indices.clear();
  // Neighbouring rays form triangles with the apex: 4 rays give (0,1,2), (0,2,3) and (0,3,4).
  for (int k = 0; k + 2 <= n; ++k) {
    mesh.indices.push_back(0);
    mesh.indices.push_back(static_cast<uint32_t>(k + 1));
    mesh.indices.push_back(static_cast<uint32_t>(k + 2));
  }
  // The strips: rays spread evenly over the cone, each drawn as long as it reaches.
  int strips = static_cast<int>(strips_.size());
  for (int s = 0; s < strips; ++s) {
    Object* strip = strips_[static_cast<size_t>(s)].get();
    if (!strip) continue;
    // Maps strips onto rays from edge to edge: with 24 strips and 120 rays, strip 1 takes ray 5
    // and strip 23 takes ray 119. A single strip would otherwise divide by zero.
    int k = strips == 1 ? 0 : s * (n - 1) / (strips - 1);
    float a = RayAngle(k);
    float d = distances[static_cast<size_t>(k)];
    Transform* t = strip->transform();
    t->setLocalRotation(math::AngleAxis(a * math::kRad2Deg, math::Up()));
    // Centred halfway along the ray and scaled to its length, so the strip runs from the apex to
    // the hit.
    t->setLocalPosition(Vec3(std::sin(a), 0, std::cos(a)) * (d * 0.5f));
    t->setLocalScale({kStripWidth, 0.01f, d});
  }
}

}  // namespace hollow
