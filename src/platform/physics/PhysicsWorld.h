#pragma once
// The physics of one World, on Bullet. Each physics step it
//   1. brings Bullet up to date: colliders and bodies added, removed, reshaped or
//      re-layered; static and kinematic geometry moved to their transforms;
//      kinematic bodies to their MovePosition targets; joints formed or dropped;
//   2. steps Bullet by the fixed step;
//   3. writes dynamic bodies back to their transforms (blended for interpolated ones);
//   4. delivers trigger and collision enters and exits, each once per pair, to every
//      enabled Behaviour on both objects (and on the object of the body a collider
//      moves with). A pair needs a moving side: a Rigidbody (dynamic or kinematic) or a
//      CharacterController; two static colliders never report each other.
// Exits are also delivered when a collider, body or object is disabled or destroyed:
// at that moment, from its OnDisable, so the collider passed is still alive.
//
// Contacts of a compound body use the layer of the body's object; queries use each
// collider's own layer.

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/World.h"
#include "platform/physics/Physics.h"

class btCollisionObject;

namespace hollow {

class Collider;
class Rigidbody;
class CharacterJoint;
class CharacterController;
class ContactTracker;
namespace physics {
struct ColliderRecord;
struct BodyRecord;
struct JointRecord;
struct BulletParts;
}  // namespace physics

class PhysicsWorld : public WorldSystem {
 public:
  static constexpr SystemPhase kPhase = SystemPhase::Physics;
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The physics of `world`, made on first use.
  static PhysicsWorld& Of(World& world);

  World& world() const { return world_; }

  Vec3 gravity() const { return gravity_; }
  void setGravity(Vec3 g);

  /// See Physics::queriesHitTriggers.
  bool queriesHitTriggers = true;

  /// Layers 0..31; out-of-range layers are logged and nothing changes.
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;

  /// Brings Bullet up to date with components and transforms (step 1 above, without
  /// consuming MovePosition targets).
  void SyncTransforms();
  /// Between these, only the first query syncs (see Physics::QueryBurst); they nest.
  void BeginQueryBurst() { ++burstDepth_; }
  void EndQueryBurst() {
    if (--burstDepth_ == 0) burstSynced_ = false;
  }

  // Queries; see Physics for the contracts. `direction` need not be normalised.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
               QueryTriggerInteraction triggers);
  std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                     QueryTriggerInteraction triggers);
  bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                  int layerMask, QueryTriggerInteraction triggers);
  std::vector<Collider*> OverlapSphere(Vec3 position, float radius, int layerMask,
                                       QueryTriggerInteraction triggers, bool firstOnly = false,
                                       const std::function<bool(const Object&)>& only = {});

  /// Number of colliders and bodies taking part now (tests and tools).
  size_t colliderCount() const { return colliders_.size(); }
  size_t bodyCount() const { return bodies_.size(); }

  void EarlyUpdate() override;
  void FixedStep(float dt) override;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class CharacterJoint;
  friend class CharacterController;
  friend class ContactTracker;
  friend struct physics::BulletParts;

  // Registration, from the components' OnEnable / OnDisable.
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void AddJoint(CharacterJoint* j);
  void RemoveJoint(CharacterJoint* j);

  void Sync(bool step);
  /// Copies the objects' layers into their Bullet objects when any changed.
  void CopyLayers();
  /// A collider's shape or trigger flag, or a body's settings, differ from what was built.
  bool FieldsChanged();
  void SyncCollider(physics::ColliderRecord& rec);
  void Rest(physics::BodyRecord& b);
  void Wake(physics::BodyRecord& b);
  void SyncBody(physics::BodyRecord& body, bool step);
  void SyncJoint(physics::JointRecord& joint);
  void Detach(physics::ColliderRecord& rec);
  void Attach(physics::ColliderRecord& rec, physics::BodyRecord* body);
  bool BuildShape(physics::ColliderRecord& rec);
  void RebuildCompound(physics::BodyRecord& body);
  void ApplyBodySettings(physics::BodyRecord& body);
  void AddBodyToWorld(physics::BodyRecord& body);
  void RemoveBodyFromWorld(physics::BodyRecord& body);
  void DropConstraintsOf(const physics::BodyRecord* body);
  /// Wakes the sleeping dynamic bodies whose bounds meet the object's.
  void WakeBodiesAround(const btCollisionObject& o);
  void WriteBack();
  void ShowInterpolated();
  float InterpolationAlpha() const;
  physics::ColliderRecord* RecordOf(const Collider* c) const;
  /// The record of the Rigidbody nearest above the collider, if that body is enabled.
  static physics::BodyRecord* FindBody(const Collider* c);

  World& world_;
  Vec3 gravity_{0, -9.81f, 0};
  uint32_t ignoreMatrix_[32] = {};  // bit j of row i: layers i and j do not collide
  double frameEnd_ = 0;
  std::unique_ptr<physics::BulletParts> bt_;
  std::unique_ptr<ContactTracker> contacts_;
  std::vector<std::unique_ptr<physics::ColliderRecord>> colliders_;
  std::vector<std::unique_ptr<physics::BodyRecord>> bodies_;
  std::vector<std::unique_ptr<physics::JointRecord>> joints_;
  static constexpr uint64_t kNotSynced = ~uint64_t{0};
  /// The World's transform changes at the last sync of the queries; kNotSynced after a
  /// collider, body or joint came or went.
  uint64_t syncedAt_ = kNotSynced;
  /// Moves on when a body comes or goes (see ColliderRecord::bodiesAt).
  uint64_t bodySerial_ = 1;
  uint64_t layersAt_ = 0;  // the World's layer changes when the layers were copied
  int burstDepth_ = 0;
  bool burstSynced_ = false;
};

}  // namespace hollow
