#pragma once
// Queries and settings of the current World's physics (see World::current()). Every
// query first brings the physics world up to date with the transforms, so it sees
// what moved this frame. Layer masks have bit N set for layer N. Calling these with
// no current World is a programming error and aborts with a message.

#include <functional>
#include <limits>
#include <vector>

#include "platform/physics/RaycastHit.h"

namespace hollow {

class Collider;
class PhysicsWorld;

enum class QueryTriggerInteraction : int {
  UseGlobal = 0,  // follow Physics::queriesHitTriggers
  Ignore = 1,     // never hit triggers
  Collide = 2,    // always hit triggers
};

class Physics {
 public:
  static constexpr int kAllLayers = ~0;
  /// Every layer but IGNORE_RAYCAST_LAYER (2).
  static constexpr int kDefaultRaycastLayers = ~(1 << IGNORE_RAYCAST_LAYER);
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  /// Whether queries that say UseGlobal hit triggers; per World, true by default.
  ///   Physics::queriesHitTriggers = false;   if (Physics::queriesHitTriggers) ...
  class TriggerSetting {
   public:
    TriggerSetting& operator=(bool hit);
    operator bool() const;
  };
  static inline TriggerSetting queriesHitTriggers;

  /// The first collider on the ray within `maxDistance` metres. `direction` need not be
  /// normalised; a zero or non-finite one hits nothing. Colliders that contain the
  /// origin are not hit.
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Whether anything is on the ray.
  static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Every collider on the ray, one hit each, nearest first.
  static std::vector<RaycastHit> RaycastAll(
      Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
      int layerMask = kDefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// The first collider a sphere of `radius` meets when swept along the ray. Colliders
  /// the sphere overlaps where it starts are not hit. `hit.point` is on the surface met.
  static bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                         float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Whether any collider overlaps the sphere.
  static bool CheckSphere(Vec3 position, float radius, int layerMask = kDefaultRaycastLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// The colliders that overlap the sphere, each once. Note the default: all layers.
  /// With `only`, just the colliders whose hit would name an object it takes (a body's
  /// object, else the collider's own) are tested: a cheap way to look for a few among many.
  static std::vector<Collider*> OverlapSphere(
      Vec3 position, float radius, int layerMask = kAllLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
      const std::function<bool(const Object&)>& only = {});

  /// Stops (or restores) contacts between two layers, 0..31 each; others are logged.
  /// Queries are not affected: they use their layer masks.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);

  /// World gravity in m/s²; (0, -9.81, 0) by default.
  static Vec3 gravity();
  static void setGravity(Vec3 g);

  /// Brings the physics world up to date with the transforms now (queries do it anyway).
  static void SyncTransforms();

  /// While one lives, the current World's queries bring physics up to date only once: for
  /// a run of queries with nothing changed in between (a cone of rays), which then need
  /// not each look over every collider again.
  class QueryBurst {
   public:
    QueryBurst();
    ~QueryBurst();
    QueryBurst(const QueryBurst&) = delete;
    QueryBurst& operator=(const QueryBurst&) = delete;

   private:
    PhysicsWorld* world_;
  };
};

}  // namespace hollow
