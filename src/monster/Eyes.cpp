#include "monster/Eyes.h"

#include "platform/engine/World.h"

#include <cmath>

#include "monster/EnemyAI.h"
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
  VisionAngle *= math::kDeg2Rad;
  if (VisionConeResolution < 2) {
    log().Warning(describe() + ": VisionConeResolution " + std::to_string(VisionConeResolution) +
                  " leaves no cone; it needs at least 2 rays");
    return;
  }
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

bool Eyes::PlayerWithinReach() {
  constexpr float kSlack = 0.1f;  // the overlap test and the rays round differently
  auto player = [](const Object& o) { return o.CompareTag(kPlayerTag); };
  return !Physics::OverlapSphere(transform()->position(), VisionRange + kSlack,
                                 VisionObstructingLayer, QueryTriggerInteraction::UseGlobal, player)
              .empty();
}

void Eyes::DrawVisionCone() {
  const int n = VisionConeResolution;
  if (n < 2) return;
  const float A = VisionAngle;
  Transform* self = transform();
  EnemyAI* ai = AI.get();
  // Unseen, the cone only matters for starting the chase: no ray can end on a player
  // while none is within its reach.
  if (!world()->drawn() && !PlayerWithinReach()) return;
  Mesh& mesh = VisionConeMesh;
  mesh.vertices.assign(static_cast<size_t>(n) + 1, MeshVertex{});
  std::vector<float> distances(static_cast<size_t>(n));
  {
    // Nothing moves between the rays of one cone.
    Physics::QueryBurst burst;
    for (int k = 0; k < n; ++k) {
      float a = -A / 2 + static_cast<float>(k) * A / static_cast<float>(n - 1);
      Vec3 direction = std::cos(a) * self->forward() + std::sin(a) * self->right();
      RaycastHit hit;
      float distance = VisionRange;
      if (Physics::Raycast(self->position(), direction, hit, VisionRange, VisionObstructingLayer)) {
        Object* seen = hit.object;
        if (ai && seen && seen->CompareTag(kPlayerTag) && !ai->_isChasing && ai->_CanChase)
          ai->_isChasing = true;
        distance = hit.distance;
      }
      distances[static_cast<size_t>(k)] = distance;
      mesh.vertices[static_cast<size_t>(k) + 1].position =
          Vec3(std::sin(a) * distance, 0, std::cos(a) * distance);
    }
  }
  mesh.indices.clear();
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
    int k = strips == 1 ? 0 : s * (n - 1) / (strips - 1);
    float a = -A / 2 + static_cast<float>(k) * A / static_cast<float>(n - 1);
    float d = distances[static_cast<size_t>(k)];
    Transform* t = strip->transform();
    t->setLocalRotation(math::AngleAxis(a * math::kRad2Deg, math::Up()));
    t->setLocalPosition(Vec3(std::sin(a), 0, std::cos(a)) * (d * 0.5f));
    t->setLocalScale({kStripWidth, 0.01f, d});
  }
}

}  // namespace hollow
