/*
 * Forwards the static calls to the PhysicsWorld of whichever World is current at that moment. The
 * facade itself keeps no settings: gravity, the layer matrix and the trigger flag live in that
 * PhysicsWorld, so two Worlds never share them. Arguments pass through unchecked here, since the
 * world validates and logs them. A QueryBurst is the one exception to the per-call lookup, as it
 * remembers its world between construction and destruction.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"

namespace hollow {
namespace {
PhysicsWorld& Current() {
  return PhysicsWorld::Of(*detail::CurrentWorldOrDie());
}
}  // namespace

Physics::TriggerSetting& Physics::TriggerSetting::operator=(bool hit) {
  // The setting object is an empty shell, so the assigned value lands in the current World's own
  // flag.
  Current().queriesHitTriggers = hit;
  return *this;
}

Physics::TriggerSetting::operator bool() const {
  return Current().queriesHitTriggers;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
  return Current().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  // The hit is filled in and dropped; the caller wants only the yes or no.
  RaycastHit hit;
  return Current().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
  return Current().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

bool Physics::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  return Current().SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::CheckSphere(Vec3 position, float radius, int layerMask,
                          QueryTriggerInteraction triggers) {
  // The `true` asks the world to stop testing after its first accepted collider.
  return !Current().OverlapSphere(position, radius, layerMask, triggers, true).empty();
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers,
                                              const std::function<bool(const Object&)>& only) {
  return Current().OverlapSphere(position, radius, layerMask, triggers, false, only);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  Current().IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  return Current().GetIgnoreLayerCollision(layer1, layer2);
}

Vec3 Physics::gravity() {
  return Current().gravity();
}

void Physics::setGravity(Vec3 g) {
  Current().setGravity(g);
}

void Physics::SyncTransforms() {
  Current().SyncTransforms();
}

// The pointer is kept so that begin and end reach the same world, even if another World becomes
// current in between.
Physics::QueryBurst::QueryBurst() : world_(&Current()) {
  world_->BeginQueryBurst();
}

Physics::QueryBurst::~QueryBurst() {
  world_->EndQueryBurst();
}

}  // namespace hollow
