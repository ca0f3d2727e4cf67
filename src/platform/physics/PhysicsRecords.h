#pragma once
// What the physics world keeps beside each component it simulates: the Bullet
// objects and the state it last applied, so that a step changes only what changed.
// Only the physics folder's own sources include this.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace hollow {

class CharacterJoint;
class PhysicsWorld;

namespace physics {

struct BodyRecord;

inline btVector3 ToBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

struct Pose {
  Vec3 position{0};
  Quat rotation = math::Identity();
};

inline btTransform ToBt(const Pose& p) {
  return btTransform(ToBt(p.rotation), ToBt(p.position));
}
inline Pose FromBt(const btTransform& t) {
  return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}
/// Equal within what float round trips through transforms leave behind.
bool SamePose(const Pose& a, const Pose& b);
bool Finite(Vec3 v);

/// What a Bullet collision object stands for; kept in its user index, with the
/// record in its user pointer.
enum class ProxyKind : int {
  None = 0,
  Static = 1,     // a ColliderRecord: solid, moved only by its transform
  Trigger = 2,    // a ColliderRecord: a trigger, on a body or not
  Character = 3,  // a ColliderRecord: a CharacterController's capsule
  Body = 4,       // a BodyRecord: a Rigidbody's compound
};

struct ColliderRecord {
  Collider* collider = nullptr;
  Transform* transform = nullptr;    // the collider's, kept here: the sync looks at it every time
  size_t index = 0;                  // in PhysicsWorld::colliders_
  bool character = false;            // a CharacterController
  ProxyKind kind = ProxyKind::None;  // None: no Bullet presence now
  BodyRecord* body = nullptr;        // the body it moves with
  int child = -1;                    // its index in the body's compound (kind Body)

  ColliderShape desc;  // what `shape` was built from
  Vec3 scale{1};
  bool trigger = false;
  bool built = false;  // `desc`/`scale` were tried (shape may be null after an error)
  bool warnedMeshOnBody = false;
  uint64_t syncedAt = 0;  // the World's transform changes when last synced
  uint64_t bodiesAt = 0;  // PhysicsWorld's body serial then: which body it moves with may change

  // Declared in dependency order, so that each goes before what it points into.
  std::vector<float> meshVertices;  // mesh data, copied so that Bullet's view never dangles
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btBvhTriangleMeshShape> meshShape;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // its own object (kinds Static, Trigger, Character)
  Pose pose;  // own object: the shape's world pose; in a compound: the pose in the body's frame
};

struct BodyRecord {
  Rigidbody* rigidbody = nullptr;
  size_t index = 0;  // in PhysicsWorld::bodies_
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderRecord*> members;  // compound children, in order
  Vec3 com{0};  // centre of mass from the object's origin, object axes, metres
  bool inWorld = false;
  bool direct = false;   // one convex collider: Bullet gets its shape, not the compound
  Vec3 stepVelocity{0};  // velocity before the last step, for the impact speed of contacts

  // Settings as last applied.
  float mass = -1;
  bool kinematic = false;
  bool gravity = true;
  float drag = -1, angularDrag = -1, dampingStep = -1;
  CollisionDetectionMode detection = CollisionDetectionMode::Discrete;
  bool warnedMass = false;

  Pose shown;  // object pose last written to or read from its transform
  // World::transformChanges when `shown` was last known to be the transform's pose; 0: never.
  uint64_t shownAt = 0;
  int stillSteps = 0;      // kinematic: physics steps in a row it stood still
  Pose previous, current;  // object pose after the last two steps
  std::optional<Vec3> movePosition;
  std::optional<Quat> moveRotation;
  int depth = 0;  // hierarchy depth, for writing parents before children
};

struct JointRecord {
  CharacterJoint* joint = nullptr;
  size_t index = 0;
  std::unique_ptr<btConeTwistConstraint> constraint;
  BodyRecord* a = nullptr;
  BodyRecord* b = nullptr;
  btTransform restA, restB;  // the frames as formed, before the twist range is centred
  float mid = 0;             // the middle of the twist range the frames were turned to
  bool collide = false;      // enableCollision as the constraint was added
};

/// The collision world and what it is made of, in construction order.
struct BulletParts {
  explicit BulletParts(PhysicsWorld& owner);
  ~BulletParts();
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btOverlapFilterCallback> pairFilter;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::unique_ptr<btRigidBody> ground;  // the fixed end of joints to the world
};

/// What a Bullet object stands for.
struct Proxy {
  ProxyKind kind = ProxyKind::None;
  ColliderRecord* collider = nullptr;  // kinds Static, Trigger, Character
  BodyRecord* body = nullptr;          // kind Body, or the body a trigger moves with

  bool trigger() const { return kind == ProxyKind::Trigger; }
  bool moving() const { return kind == ProxyKind::Body || kind == ProxyKind::Character || body; }
  bool dynamic() const { return kind == ProxyKind::Body && body && !body->kinematic; }
};

Proxy ProxyOf(const btCollisionObject* o);
/// The collider behind a Bullet object; for a compound, its child `child` (the first
/// one when `child` is out of range). nullptr when there is none.
Collider* ColliderOf(const Proxy& p, int child);
/// The object whose layer a Bullet object collides on.
Object* LayerObjectOf(const Proxy& p);
/// The layer a Bullet object collides on, as the physics world last copied it from
/// LayerObjectOf (kept in the object itself, so that the pair checks of every step
/// read no records). -1 when it has none.
int LayerOf(const btCollisionObject* o);
/// Whether the layer matrix (bit j of row i set: layers i and j ignore each other)
/// lets the two layers, or the two objects (each on its copied layer), collide.
bool LayersCollide(const uint32_t* ignoreMatrix, int a, int b);
bool LayersCollide(const uint32_t* ignoreMatrix, const btCollisionObject* a,
                   const btCollisionObject* b);
/// Whether Bullet should pair the two at all: a pair needs a moving side, a solid pair
/// a dynamic side, and nothing pairs with its own body.
bool PairWanted(const Proxy& a, const Proxy& b);

}  // namespace physics
}  // namespace hollow
