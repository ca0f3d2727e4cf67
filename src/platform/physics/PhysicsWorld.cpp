// PhysicsWorld: sections
//   records and proxies    what a Bullet object stands for, pairing rules
//   Bullet parts           the collision world, with our pair and layer filters
//   life and settings      construction, layers, gravity
//   registration           components joining and leaving
//   shapes                 Bullet shapes from collider fields
//   bodies                 compounds, mass, settings, adding to the world
//   sync                   transforms and fields into Bullet
//   step                   stepping, writing back, interpolation
//   joints
//   queries                rays, sphere casts, overlaps

#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <LinearMath/btPoolAllocator.h>

#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsRecords.h"

namespace hollow {

using namespace physics;
namespace {

// Given to both bodies and standalone collision objects. Bullet multiplies the two sides'
// friction, so a contact between two of them works with 0.6 * 0.6 = 0.36.
constexpr float kFriction = 0.6f;
constexpr float kMaxQueryDistance = 1e5f;  // "infinite" rays stop here, metres
constexpr float kMeshMargin = 0.01f;

std::string Text(Vec3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
  return buf;
}

Vec3 Abs(Vec3 v) {
  return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

Pose Blend(const Pose& a, const Pose& b, float t) {
  return {a.position + (b.position - a.position) * t, glm::slerp(a.rotation, b.rotation, t)};
}

Pose TransformPose(const Transform* t) {
  return {t->position(), t->rotation()};
}

/// The body's frame sits at the centre of mass; the object's origin is `com` from it.
Pose BodyFrame(const Pose& object, Vec3 com) {
  return {object.position + object.rotation * com, object.rotation};
}
// The inverse of BodyFrame. With com (0, 1, 0), an unrotated object at (5, 0, 0) has its body
// frame at (5, 1, 0), and subtracting the rotated com gives (5, 0, 0) again.
Pose ObjectPose(const btRigidBody& body, Vec3 com) {
  Pose p = FromBt(body.getWorldTransform());
  p.position -= p.rotation * com;
  return p;
}

/// Pose of a point of `t` (with its local rotation) in the frame of its ancestor
/// `root`, in metres along root's axes. Built from local values, so that it stays
/// exactly the same while nothing in between changes.
Pose RelativePose(const Transform* t, Vec3 localPoint, const Transform* root) {
  // The collider sits on the body's own object: no chain to walk, only the object's scale to
  // apply.
  if (t == root) return {root->lossyScale() * localPoint, math::Identity()};
  Vec3 p = localPoint;
  Quat q = math::Identity();
  // Climbs from `t` to just below `root`, applying scale, rotation and offset at each level.
  // Unrotated example: point (0, 0.5, 0) on a child of scale 2 at (0, 1, 0) gives (0, 2, 0); a
  // root of scale 3 then makes it (0, 6, 0) metres.
  for (const Transform* at = t; at && at != root; at = at->parent()) {
    p = at->localPosition() + at->localRotation() * (at->localScale() * p);
    q = at->localRotation() * q;
  }
  return {root->lossyScale() * p, glm::normalize(q)};
}

// Serves as the weight of a collider when RebuildCompound averages the centre of mass, so only the
// ratios between members matter.
float Volume(const btCollisionShape* s) {
  switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
      return 8 * h.x() * h.y() * h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      float r = static_cast<const btSphereShape*>(s)->getRadius();
      return 4.18879f * r * r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCapsuleShape*>(s);
      float r = c->getRadius();
      // Cylinder plus the two half spheres. Radius 0.5 with a 1 m cylinder gives 3.14159 * 0.25 *
      // (1 + 0.6667), about 1.31 cubic metres.
      return 3.14159265f * r * r * (2 * c->getHalfHeight() + 1.33333f * r);
    }
    default: {
      btVector3 lo, hi;
      // For other shapes the volume of the bounding box stands in, which is never less than the
      // real one.
      s->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 d = hi - lo;
      return d.x() * d.y() * d.z();
    }
  }
}

/// Bullet damps by (1 - d)^dt per step; the drag fields mean v / (1 + drag * dt).
float DampingFor(float drag, float dt) {
  // Written as negated comparisons so that NaN lands here too and means no damping.
  if (!(drag > 0) || !(dt > 0)) return 0;
  // Solves (1 - d)^dt = 1 / (1 + drag * dt) for d. With drag 1 and dt 0.02, d = 1 - 1.02^-50,
  // about 0.63; Bullet then keeps 0.37^0.02, about 0.98, of the speed per step, which is 1 / 1.02.
  return std::clamp(1 - std::pow(1 + drag * dt, -1 / dt), 0.0f, 1.0f);
}

int Depth(const Transform* t) {
  int d = 0;
  for (; t->parent(); t = t->parent()) ++d;
  return d;
}

}  // namespace

// ---- records and proxies

namespace physics {

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool SamePose(const Pose& a, const Pose& b) {
  // Usually nothing moved and the floats are the very same.
  if (a.position == b.position && a.rotation == b.rotation) return true;
  // The allowance grows with the distance from the origin, as float rounding does: at (100, 0, 50)
  // it is 1e-5 + 1.5e-4 = 1.6e-4 metres. For rotations the absolute dot product is used because q
  // and -q are the same rotation; the bound allows about 0.16 degrees.
  Vec3 d = a.position - b.position;
  float tolerance =
      1e-5f + 1e-6f * (std::abs(a.position.x) + std::abs(a.position.y) + std::abs(a.position.z));
  return glm::dot(d, d) <= tolerance * tolerance &&
         std::abs(glm::dot(a.rotation, b.rotation)) >= 1 - 1e-6f;
}

Proxy ProxyOf(const btCollisionObject* o) {
  Proxy p;
  if (!o) return p;
  // The user index is what tells the kinds apart. Bullet starts it at -1, so an object nobody
  // tagged, such as the joints' ground body or a query's probe, falls to the default and comes
  // back as None.
  switch (static_cast<ProxyKind>(o->getUserIndex())) {
    case ProxyKind::Body:
      p.kind = ProxyKind::Body;
      p.body = static_cast<BodyRecord*>(o->getUserPointer());
      break;
    case ProxyKind::Static:
    case ProxyKind::Trigger:
    case ProxyKind::Character:
      p.kind = static_cast<ProxyKind>(o->getUserIndex());
      p.collider = static_cast<ColliderRecord*>(o->getUserPointer());
      // Null for a collider that stands alone. For a trigger below a Rigidbody it names that body,
      // which is how the pairing rules recognise a body's own trigger.
      p.body = p.collider->body;
      break;
    default:
      break;
  }
  return p;
}

Collider* ColliderOf(const Proxy& p, int child) {
  if (p.kind == ProxyKind::Body) {
    const auto& m = p.body->members;
    if (m.empty()) return nullptr;
    // Child indices match the order of `members`. Callers pass -1 when Bullet named no child, as
    // with a body that was given its lone shape directly; the first member is then the right
    // answer.
    if (child < 0 || child >= static_cast<int>(m.size())) child = 0;
    return m[child]->collider;
  }
  return p.collider ? p.collider->collider : nullptr;
}

Object* LayerObjectOf(const Proxy& p) {
  if (p.kind == ProxyKind::Body) return p.body->rigidbody->object();
  return p.collider ? p.collider->collider->object() : nullptr;
}

int LayerOf(const btCollisionObject* o) {
  // Bullet's second user index also starts at -1, so an object whose layer was never copied reads
  // as having none.
  return o ? o->getUserIndex2() : -1;
}

bool LayersCollide(const uint32_t* ignoreMatrix, int a, int b) {
  // Row `a`, bit `b`. If row 8 has bit 9 set, layers 8 and 9 ignore each other and the result is
  // false. Both values must be 0..31, as nothing is checked here.
  return ((ignoreMatrix[a] >> b) & 1u) == 0;
}

bool LayersCollide(const uint32_t* ignoreMatrix, const btCollisionObject* a,
                   const btCollisionObject* b) {
  int la = LayerOf(a), lb = LayerOf(b);
  return la >= 0 && lb >= 0 && LayersCollide(ignoreMatrix, la, lb);
}

// The order of the tests matters: a body's own triggers are refused before the general trigger
// rule would let them in. Two solids without a dynamic side, such as a kinematic body and a wall,
// are refused because neither could be pushed. Bullet asks when a pair forms, not every step, so
// an object whose kind or kinematic state changes must leave the world and join again.
bool PairWanted(const Proxy& a, const Proxy& b) {
  if (a.kind == ProxyKind::None || b.kind == ProxyKind::None) return false;
  if (a.body && a.body == b.body) return false;
  if (a.trigger() || b.trigger()) return a.moving() || b.moving();
  // Characters find each other with their own sweeps.
  if (a.kind == ProxyKind::Character && b.kind == ProxyKind::Character) return false;
  return a.dynamic() || b.dynamic();
}

}  // namespace physics

// ---- Bullet parts

namespace {

// Replaces Bullet's test of group and mask bits for broadphase pairs. The default filter groups
// passed when objects are added therefore do not decide which pairs form.
class PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return PairWanted(ProxyOf(static_cast<const btCollisionObject*>(p0->m_clientObject)),
                      ProxyOf(static_cast<const btCollisionObject*>(p1->m_clientObject)));
  }
};

// A trigger sphere against a box whose pose and shapes are as at its last test: whether
// they touch cannot change before the sphere's centre has moved further than the
// sphere's surface then was from the box (distance to a box changes no faster than the
// point moves). A big sensing sphere, moved every step, meets many walls deep inside
// or far outside it; those keep their last manifold untouched until then. A manifold
// emptied meanwhile (a pair while its layers were ignored) is tested again.
class StillBoxSphere : public btSphereBoxCollisionAlgorithm {
 public:
  StillBoxSphere(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                 const btCollisionObjectWrapper* b, bool swapped)
      : btSphereBoxCollisionAlgorithm(nullptr, ci, a, b, swapped), swapped_(swapped) {}

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    const btCollisionObjectWrapper* sphereSide = swapped_ ? b : a;
    const btCollisionObjectWrapper* boxSide = swapped_ ? a : b;
    auto* sphere = static_cast<const btSphereShape*>(sphereSide->getCollisionShape());
    auto* box = static_cast<const btBoxShape*>(boxSide->getCollisionShape());
    btVector3 centre = sphereSide->getWorldTransform().getOrigin();
    const btTransform& boxPose = boxSide->getWorldTransform();
    // Every condition guards a cached fact: same manifold contents, same shapes, same radius, same
    // box pose. With a gap of -3 m and the centre moved 1 m, 3 > 1.01 holds and the old result
    // stands; after 3 m of travel the sphere is tested again. `manifold_` is null before the first
    // test, so that one always runs.
    if (manifold_ && manifold_->getNumContacts() == contacts_ && sphere == sphere_ && box == box_ &&
        sphere->getRadius() == radius_ && boxPose == boxPose_ &&
        std::fabs(gap_) > (centre - centre_).length() + kSlack)
      return;
    // Only after this call does the result name the manifold in use, so the state to compare with
    // next time is recorded below it.
    btSphereBoxCollisionAlgorithm::processCollision(a, b, info, result);
    manifold_ = result->getPersistentManifold();
    contacts_ = manifold_ ? manifold_->getNumContacts() : -1;
    sphere_ = sphere;
    box_ = box;
    radius_ = sphere->getRadius();
    boxPose_ = boxPose;
    centre_ = centre;
    gap_ = Gap(boxPose.invXform(centre), box->getHalfExtentsWithoutMargin(),
               radius_ + box->getMargin());
  }

  // Signed distance from a sphere round `p` (box space) to the box, as Bullet measures it:
  // the box without its margin, the margin added to the radius.
  static btScalar Gap(const btVector3& p, const btVector3& half, btScalar radius) {
    // Per axis, how far the point lies beyond the face, or 0 within it. Half extents of 1, a point
    // at (3, 0, 0) and a radius of 1.04 give 2 - 1.04 = 0.96, a gap.
    btVector3 outside(std::max(std::fabs(p.x()) - half.x(), btScalar(0)),
                      std::max(std::fabs(p.y()) - half.y(), btScalar(0)),
                      std::max(std::fabs(p.z()) - half.z(), btScalar(0)));
    if (outside.length2() > 0) return outside.length() - radius;
    // With the centre inside the box, the nearest face counts, and negatively: the point (0.5, 0,
    // 0) in the same box is 0.5 from a face, so the result is -0.5 - 1.04 = -1.54.
    btScalar inside = std::min(
        {half.x() - std::fabs(p.x()), half.y() - std::fabs(p.y()), half.z() - std::fabs(p.z())});
    return -inside - radius;
  }

  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b) override {
      // The memory comes from the dispatcher, which also takes it back, hence placement new. The
      // dispatcher must have checked beforehand that a block is large enough for this class.
      void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(StillBoxSphere));
      return new (mem) StillBoxSphere(ci, a, b, m_swapped);
    }
  };

 private:
  static constexpr btScalar kSlack = 0.01f;  // for the rounding of either distance
  bool swapped_;
  const btPersistentManifold* manifold_ = nullptr;  // known once tested
  int contacts_ = -1;                               // in it after the test
  const btSphereShape* sphere_ = nullptr;
  const btBoxShape* box_ = nullptr;
  btScalar radius_ = 0;
  btTransform boxPose_;
  btVector3 centre_;
  btScalar gap_ = 0;  // at the last test; <= 0 touching
};

// Layers are checked every step, not only when Bullet pairs two objects, so that a
// layer change or a matrix change takes effect at once.
class LayerDispatcher : public btCollisionDispatcher {
 public:
  LayerDispatcher(btDefaultCollisionConfiguration* config, const uint32_t* matrix)
      : btCollisionDispatcher(config),
        matrix_(matrix),
        // Bullet's pool hands out blocks of one size; a bigger algorithm would overrun it.
        stillFits_(config->getCollisionAlgorithmPool()->getElementSize() >=
                   static_cast<int>(sizeof(StillBoxSphere))) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    // Both sides must have a layer for the matrix test to pass. It reads the layers copied into
    // the objects, so CopyLayers has to run before a step for a changed layer to count.
    return btCollisionDispatcher::needsCollision(a, b) && LayersCollide(matrix_, a, b);
  }

  // Bullet leaves spheres against boxes to its general convex test. A trigger only needs
  // to know whether they touch, and a big sensing sphere meets many walls every step:
  // there the direct sphere and box test does, skipped while it cannot change.
  btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a,
                                      const btCollisionObjectWrapper* b,
                                      btPersistentManifold* shared,
                                      ebtDispatcherQueryType type) override {
    if (type == BT_CONTACT_POINT_ALGORITHMS && (ProxyOf(a->getCollisionObject()).trigger() ||
                                                ProxyOf(b->getCollisionObject()).trigger())) {
      // The shapes are read from the wrappers, not from the objects, because for a child of a
      // compound the wrapper holds the child's shape while the object is the whole body.
      int sa = a->getCollisionShape()->getShapeType();
      int sb = b->getCollisionShape()->getShapeType();
      btCollisionAlgorithmConstructionInfo info(this, 0);
      // Hands on a manifold shared by the caller, if there is one, so that the new algorithm adds
      // its contacts there instead of obtaining its own.
      info.m_manifold = shared;
      if (sa == SPHERE_SHAPE_PROXYTYPE && sb == BOX_SHAPE_PROXYTYPE)
        return stillFits_ ? stillSphereBox_.CreateCollisionAlgorithm(info, a, b)
                          : sphereBox_.CreateCollisionAlgorithm(info, a, b);
      if (sa == BOX_SHAPE_PROXYTYPE && sb == SPHERE_SHAPE_PROXYTYPE)
        return stillFits_ ? stillBoxSphere_.CreateCollisionAlgorithm(info, a, b)
                          : boxSphere_.CreateCollisionAlgorithm(info, a, b);
    }
    return btCollisionDispatcher::findAlgorithm(a, b, shared, type);
  }

 private:
  template <class Func>
  struct Swapped : Func {
    // Bullet's create function passes this flag to the algorithm, which then takes the second
    // object as the sphere.
    Swapped() { this->m_swapped = true; }
  };
  const uint32_t* matrix_;
  bool stillFits_;
  btSphereBoxCollisionAlgorithm::CreateFunc sphereBox_;
  Swapped<btSphereBoxCollisionAlgorithm::CreateFunc> boxSphere_;
  StillBoxSphere::CreateFunc stillSphereBox_;
  Swapped<StillBoxSphere::CreateFunc> stillBoxSphere_;
};

}  // namespace

// Each part is handed raw pointers to earlier ones, so the order of creation is fixed, and the
// members are destroyed in reverse so that the world goes before what it uses.
BulletParts::BulletParts(PhysicsWorld& owner) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  // Only the address of the matrix is taken. Later changes by IgnoreLayerCollision are seen
  // without telling the dispatcher.
  dispatcher = std::make_unique<LayerDispatcher>(config.get(), owner.ignoreMatrix_);
  broadphase = std::make_unique<btDbvtBroadphase>();
  pairFilter = std::make_unique<PairFilter>();
  // Must be in place before the first object is added, since pairs are filtered as they form.
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter.get());
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                    solver.get(), config.get());
  // Spares Bullet from refreshing the bounds of every sleeping and static object at each step. In
  // return, code here that moves such an object by hand must call updateSingleAabb, or rays and
  // pairs would use its old bounds.
  world->setForceUpdateAllAabbs(false);
  // Mass 0 makes it immovable. It has no shape and is never added to the world; joints only need
  // something to refer to.
  ground = std::make_unique<btRigidBody>(0, nullptr, nullptr);
}

BulletParts::~BulletParts() = default;

// ---- life and settings

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world),
      bt_(std::make_unique<BulletParts>(*this)),
      contacts_(std::make_unique<ContactTracker>()) {
  bt_->world->setGravity(ToBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
  // Components normally leave first (their OnDisable); whatever is left is let go
  // without callbacks.
  for (auto& j : joints_) {
    if (j->constraint) bt_->world->removeConstraint(j->constraint.get());
    // With the back pointer cleared, a component that is removed later finds no record and returns
    // at once, instead of reaching into a world that is gone.
    j->joint->record_ = nullptr;
  }
  for (auto& rec : colliders_) {
    if (rec->object) bt_->world->removeCollisionObject(rec->object.get());
    rec->collider->record_ = nullptr;
  }
  for (auto& b : bodies_) {
    if (b->inWorld) bt_->world->removeRigidBody(b->body.get());
    b->rigidbody->record_ = nullptr;
  }
  // By now nothing in the Bullet world points at these records any more, so they can be freed
  // while `bt_` is still alive.
  joints_.clear();
  bodies_.clear();
  colliders_.clear();
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
  // Created on first use, so a World that never touches physics has no physics world.
  if (auto* p = world.system<PhysicsWorld>()) return *p;
  return world.AddSystem<PhysicsWorld>(world);
}

void PhysicsWorld::setGravity(Vec3 g) {
  if (!Finite(g)) {
    world_.log().Error("Physics gravity " + Text(g) + " is not finite; kept " + Text(gravity_));
    return;
  }
  gravity_ = g;
  bt_->world->setGravity(ToBt(g));
  // Bullet updates awake bodies only.
  for (auto& b : bodies_) {
    // Set body by body, with zero for those that have gravity switched off, and then woken: a
    // sleeping body would otherwise keep hanging or resting under the old value.
    b->body->setGravity(b->gravity ? ToBt(g) : btVector3(0, 0, 0));
    b->body->activate(true);
  }
}

static bool ValidLayer(int layer) {
  // The matrix rows are 32-bit words, and shifting by a number outside 0..31 is undefined.
  return layer >= 0 && layer < 32;
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
    world_.log().Error("IgnoreLayerCollision: layers " + std::to_string(layer1) + " and " +
                       std::to_string(layer2) + " must be 0..31; nothing changed");
    return;
  }
  // Applied to both rows so that the matrix stays symmetric and a lookup may use either layer as
  // the row. Ignoring layers 3 and 5 sets bit 5 in row 3 and bit 3 in row 5.
  auto set = [ignore](uint32_t& row, int bit) {
    if (ignore) {
      row |= 1u << bit;
    } else {
      row &= ~(1u << bit);
    }
  };
  set(ignoreMatrix_[layer1], layer2);
  set(ignoreMatrix_[layer2], layer1);
  // Bodies resting on what they may now fall through must notice.
  for (auto& b : bodies_)
    if (b->inWorld && !b->kinematic) b->body->activate(true);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
  if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
    world_.log().Error("GetIgnoreLayerCollision: layers " + std::to_string(layer1) + " and " +
                       std::to_string(layer2) + " must be 0..31");
    return false;
  }
  // LayersCollide answers whether the two may touch, so the stored "ignore" is its opposite.
  return !LayersCollide(ignoreMatrix_, layer1, layer2);
}

ColliderRecord* PhysicsWorld::RecordOf(const Collider* c) const {
  return c->record_;
}

// ---- registration

void PhysicsWorld::AddCollider(Collider* c) {
  // Forces the next SyncTransforms to do a full pass even if no transform changed; the other calls
  // that add or remove components do the same.
  syncedAt_ = kNotSynced;
  if (c->record_) return;
  auto rec = std::make_unique<ColliderRecord>();
  rec->collider = c;
  rec->transform = c->transform();
  // Looked up once and kept, because every sync asks for it.
  rec->character = dynamic_cast<CharacterController*>(c) != nullptr;
  rec->index = colliders_.size();
  // The record lives on the heap behind a unique_ptr, so its address survives growth of the vector
  // and reordering. Bullet user pointers and body member lists rely on that.
  c->record_ = rec.get();
  colliders_.push_back(std::move(rec));
  // At once, so that a query right after finds it.
  SyncCollider(*c->record_);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
  syncedAt_ = kNotSynced;
  ColliderRecord* rec = c->record_;
  if (!rec) return;
  // Must come before the record is freed: the Bullet object or the body's compound still points at
  // its shape.
  Detach(*rec);
  size_t i = rec->index;
  c->record_ = nullptr;
  // Removal in constant time: the last record takes the free slot and learns its new index. Taking
  // out index 1 of 4 moves record 3 to slot 1. The order of the list is therefore not kept.
  if (i + 1 != colliders_.size()) {
    std::swap(colliders_[i], colliders_.back());
    colliders_[i]->index = i;
  }
  colliders_.pop_back();
  // Last, when nothing of ours is half done: the callbacks may change anything.
  contacts_->ForgetCollider(c);
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
  syncedAt_ = kNotSynced;
  // Makes the `bodiesAt` stamp of every collider stale, so that each looks up its body again at
  // the next sync even though it did not move.
  ++bodySerial_;
  if (rb->record_) return;
  auto rec = std::make_unique<BodyRecord>();
  BodyRecord& b = *rec;
  b.rigidbody = rb;
  b.index = bodies_.size();
  b.compound = std::make_unique<btCompoundShape>();
  // Mass and inertia are placeholders. The record's mass starts at -1, which makes
  // ApplyBodySettings below set the real ones.
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.compound.get(),
                                                btVector3(0.1f, 0.1f, 0.1f));
  info.m_friction = kFriction;
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserIndex(static_cast<int>(ProxyKind::Body));
  b.body->setUserPointer(&b);
  // Copied here by hand because CopyLayers only runs through the objects when some layer has
  // changed.
  b.body->setUserIndex2(rb->object()->layer());
  b.body->setSleepingThresholds(0.1f, 0.1f);
  Pose pose = TransformPose(rb->transform());
  // No colliders are attached yet and `com` is zero, so the body frame and the object's pose
  // coincide.
  b.body->setWorldTransform(ToBt(pose));
  b.body->setInterpolationWorldTransform(ToBt(pose));
  b.shown = b.previous = b.current = pose;
  // Set before the children are synced below, since FindBody reaches this record through the
  // component.
  rb->record_ = &b;
  bodies_.push_back(std::move(rec));
  // Before joining the world, so that the pair filter already sees whether the body is kinematic.
  ApplyBodySettings(b);
  AddBodyToWorld(b);
  // Colliders below it move with it from now on.
  for (Collider* c : rb->object()->GetComponentsInChildren<Collider>())
    if (c->record_) SyncCollider(*c->record_);
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
  syncedAt_ = kNotSynced;
  ++bodySerial_;
  BodyRecord* b = rb->record_;
  if (!b) return;
  // Constraints hold references to the Bullet body and must go before it does.
  DropConstraintsOf(b);
  // The members are let go by hand rather than with Detach, which would rebuild the dying compound
  // once for each of them. They keep their shapes, and with kind None the next sync attaches them
  // elsewhere.
  for (ColliderRecord* m : b->members) {
    m->kind = ProxyKind::None;
    m->body = nullptr;
    m->child = -1;
  }
  b->members.clear();
  // Triggers that moved with it have their own objects; they attach again next sync.
  for (auto& rec : colliders_)
    if (rec->body == b) Detach(*rec);
  // Bullet must drop its pointer before the record, and with it the body, is freed further down.
  RemoveBodyFromWorld(*b);
  size_t i = b->index;
  rb->record_ = nullptr;
  if (i + 1 != bodies_.size()) {
    std::swap(bodies_[i], bodies_.back());
    bodies_[i]->index = i;
  }
  bodies_.pop_back();
  // Left to the end for the same reason as in RemoveCollider: its callbacks may come back into
  // this world, which is consistent again by now.
  contacts_->ForgetBody(rb);
}

void PhysicsWorld::AddJoint(CharacterJoint* j) {
  syncedAt_ = kNotSynced;
  if (j->record_) return;
  auto rec = std::make_unique<JointRecord>();
  rec->joint = j;
  rec->index = joints_.size();
  j->record_ = rec.get();
  joints_.push_back(std::move(rec));
  // Tried at once. If a body is not ready yet, the record stays without a constraint and every
  // later sync tries again.
  SyncJoint(*j->record_);
}

void PhysicsWorld::RemoveJoint(CharacterJoint* j) {
  syncedAt_ = kNotSynced;
  JointRecord* rec = j->record_;
  if (!rec) return;
  if (rec->constraint) bt_->world->removeConstraint(rec->constraint.get());
  size_t i = rec->index;
  j->record_ = nullptr;
  if (i + 1 != joints_.size()) {
    std::swap(joints_[i], joints_.back());
    joints_[i]->index = i;
  }
  joints_.pop_back();
}

// ---- shapes

bool PhysicsWorld::BuildShape(ColliderRecord& rec) {
  // Builds `rec.shape` from `rec.desc` and `rec.scale` in world size. On a problem the shape stays
  // null, the error is logged, and the caller does not attach the collider. The record must be
  // detached first, because the old shape is freed here.
  Collider* c = rec.collider;
  const ColliderShape& d = rec.desc;
  Vec3 s = Abs(rec.scale);
  // Set even when the build fails. The sync then leaves the collider alone until its fields or
  // scale change, so a bad one is logged once and not at every step.
  rec.built = true;
  // From the outside in: a scaled mesh shape points at the mesh shape, and that one at the index
  // array.
  rec.shape.reset();
  rec.meshShape.reset();
  rec.meshArray.reset();
  std::string problem;
  if (!Finite(rec.scale)) problem = "scale " + Text(rec.scale) + " is not finite";
  // With a bad scale no kind can be built; the Box branch merely serves as the exit, since it
  // breaks at once when a problem is set.
  switch (problem.empty() ? d.kind : ColliderShape::Kind::Box) {
    case ColliderShape::Kind::Box: {
      if (!problem.empty()) break;
      // Signs are dropped because a box has no handedness: size (2, 1, 4) with scale (1, -3, 1)
      // gives half extents (1, 1.5, 2).
      Vec3 half = Abs(d.size) * s * 0.5f;
      if (!Finite(half) || !Finite(d.center)) {
        problem = "size " + Text(d.size) + " or center " + Text(d.center) + " is not finite";
        break;
      }
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // The margin lies inside a box; a thin wall must keep some thickness.
      float smallest = std::min({half.x, half.y, half.z});
      // Half of the thinnest half extent, at most 4 cm: a wall with half thickness 0.05 gets
      // 0.025, a crate with 0.5 gets 0.04.
      box->setMargin(std::clamp(smallest * 0.5f, 0.0f, 0.04f));
      rec.shape = std::move(box);
      break;
    }
    case ColliderShape::Kind::Sphere: {
      // A sphere cannot be stretched, so the largest axis decides: radius 0.5 under scale (1, 2,
      // 1) becomes 1.
      float r = std::abs(d.radius) * std::max({s.x, s.y, s.z});
      if (!std::isfinite(r) || !Finite(d.center)) {
        problem = "radius " + std::to_string(d.radius) + " or center " + Text(d.center) +
                  " is not finite";
        break;
      }
      rec.shape = std::make_unique<btSphereShape>(r);
      break;
    }
    case ColliderShape::Kind::Capsule: {
      if (d.direction < 0 || d.direction > 2) {
        problem = "direction " + std::to_string(d.direction) + " must be 0 (X), 1 (Y) or 2 (Z)";
        break;
      }
      int a = d.direction;
      // The two axes across the capsule, found by stepping on modulo 3: for direction 1 these are
      // Z and X. The larger scales the radius, while the scale along the axis affects only the
      // length.
      float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
      float r = std::abs(d.radius) * across;
      float length = std::abs(d.height) * s[a];
      if (!std::isfinite(r) || !std::isfinite(length) || !Finite(d.center)) {
        problem = "radius, height or center is not finite";
        break;
      }
      // The height field counts the round ends, Bullet's height only the cylinder between them.
      // Height 2 with radius 0.5 leaves 1; height 0.8 would give -0.2 and is held at 0, which
      // makes a plain sphere.
      float cylinder = std::max(0.0f, length - 2 * r);
      if (a == 0) {
        rec.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      } else if (a == 1) {
        rec.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      } else {
        rec.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      }
      break;
    }
    case ColliderShape::Kind::Mesh: {
      const auto* mesh = static_cast<const MeshCollider*>(c);
      const auto& v = mesh->vertices;
      const auto& t = mesh->triangles;
      if (t.empty() || t.size() % 3 != 0) {
        problem = "has " + std::to_string(t.size()) +
                  " triangle indices; it needs a non-zero multiple of 3";
        break;
      }
      // Stops at the first bad index. The sign is tested before the cast to size_t, and the check
      // must precede the build, because Bullet reads vertices through these indices without
      // testing them.
      for (size_t i = 0; i < t.size() && problem.empty(); ++i)
        if (t[i] < 0 || static_cast<size_t>(t[i]) >= v.size())
          problem = "triangle index " + std::to_string(t[i]) + " at position " + std::to_string(i) +
                    " is outside the " + std::to_string(v.size()) + " vertices";
      for (size_t i = 0; i < v.size() && problem.empty(); ++i)
        if (!Finite(v[i])) problem = "vertex " + std::to_string(i) + " is not finite";
      if (!problem.empty()) break;
      // Rewritten only now, after the old mesh shapes that viewed this storage were released
      // above.
      rec.meshVertices.clear();
      for (Vec3 p : v) rec.meshVertices.insert(rec.meshVertices.end(), {p.x, p.y, p.z});
      rec.meshIndices = t;
      // Takes pointers into the two copies, with strides in bytes: three ints per triangle and
      // three floats per vertex. The vectors must not change while this array lives.
      rec.meshArray = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(t.size() / 3), rec.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
          static_cast<int>(v.size()), rec.meshVertices.data(), 3 * static_cast<int>(sizeof(float)));
      // Bullet builds its search tree over the triangles here; `true` asks for the compact,
      // quantized form.
      rec.meshShape = std::make_unique<btBvhTriangleMeshShape>(rec.meshArray.get(), true);
      rec.meshShape->setMargin(kMeshMargin);
      // The signed scale is used for meshes, so that a negative one mirrors the geometry. A scaled
      // shape only wraps the plain one, which is why `meshShape` stays in the record in that case.
      if (rec.scale == Vec3(1)) {
        // The plain shape serves; `shape` owns it then.
        rec.shape.reset(rec.meshShape.release());
      } else {
        rec.shape =
            std::make_unique<btScaledBvhTriangleMeshShape>(rec.meshShape.get(), ToBt(rec.scale));
      }
      break;
    }
  }
  if (!problem.empty()) {
    world_.log().Error(c->describe() + ": " + problem + "; it takes no part in physics");
    return false;
  }
  return true;
}

// ---- bodies

void PhysicsWorld::AddBodyToWorld(BodyRecord& b) {
  if (b.inWorld) return;
  bt_->world->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter,
                           btBroadphaseProxy::AllFilter);
  // Bullet gives world gravity to bodies as they are added, and one with gravity switched off must
  // come in with none.
  if (!b.gravity) b.body->setGravity(btVector3(0, 0, 0));
  b.inWorld = true;
}

void PhysicsWorld::RemoveBodyFromWorld(BodyRecord& b) {
  if (!b.inWorld) return;
  bt_->world->removeRigidBody(b.body.get());
  b.inWorld = false;
}

static void ApplyMass(BodyRecord& b) {
  if (b.kinematic) {
    // Bullet takes mass 0 as infinite: contacts and joints cannot move the body.
    b.body->setMassProps(0, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0, 0, 0);
    if (!b.members.empty()) {
      // Reads the shape the body currently has, so a new shape must be set before the mass is
      // applied.
      b.body->getCollisionShape()->calculateLocalInertia(b.mass, inertia);
    } else {
      // A body without colliders has no shape to measure. Zero inertia would mean to Bullet that
      // it cannot turn at all, so it gets a tenth of its mass on each axis, 0.5 for mass 5.
      inertia = btVector3(1, 1, 1) * (0.1f * b.mass);
    }
    b.body->setMassProps(b.mass, inertia);
  }
  b.body->updateInertiaTensor();
}

static void ApplyDetection(BodyRecord& b) {
  // Bullet sweeps only convex bodies, which is why a lone collider is given directly.
  if (b.detection == CollisionDetectionMode::Continuous && !b.members.empty()) {
    btVector3 lo, hi;
    b.body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 half = (hi - lo) * 0.5f;
    // Half the thinnest side of the bounds. With 0.1, sweeping starts once a step moves the body
    // by more than 0.05, using a sphere of radius 0.08 that fits inside the shape. The floor keeps
    // the threshold above 0, which Bullet reads as sweeping switched off.
    float smallest = std::max(1e-3f, std::min({half.x(), half.y(), half.z()}));
    b.body->setCcdMotionThreshold(smallest * 0.5f);
    b.body->setCcdSweptSphereRadius(smallest * 0.8f);
  } else {
    b.body->setCcdMotionThreshold(0);
    b.body->setCcdSweptSphereRadius(0);
  }
}

void PhysicsWorld::RebuildCompound(BodyRecord& b) {
  Vec3 com(0);
  float total = 0;
  // The centre of mass is the mean of the shape centres weighted by volume: 1 cubic metre at x = 0
  // and 3 at x = 4 give x = 3. The tiny minimum keeps flat or empty shapes from dividing zero by
  // zero. Without members it falls back to the object's origin.
  for (ColliderRecord* m : b.members) {
    float v = std::max(1e-9f, Volume(m->shape.get()));
    com += m->pose.position * v;
    total += v;
  }
  if (total > 0) com /= total;
  // Worked out with the old `com`, before it is replaced. The body frame below is then placed from
  // this pose, so the object stays where it is although its centre of mass shifts.
  Pose object = ObjectPose(*b.body, b.com);
  bool moved = com != b.com;
  b.com = com;

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.members.size()));
  for (size_t i = 0; i < b.members.size(); ++i) {
    ColliderRecord* m = b.members[i];
    m->child = static_cast<int>(i);
    // Bullet turns a body about its frame's origin, so the children are moved to put the centre of
    // mass there.
    compound->addChildShape(ToBt(Pose{m->pose.position - com, m->pose.rotation}), m->shape.get());
  }
  // A lone shape can stand in for the compound only if it needs no child transform. Its offset
  // vanishes because it is itself the centre of mass; its rotation must be none, which a |w| near
  // 1 shows.
  b.direct = b.members.size() == 1 && b.members[0]->shape->isConvex() &&
             std::abs(b.members[0]->pose.rotation.w) >= 1 - 1e-6f;
  bool wasIn = b.inWorld;
  // Taken out while the shape is exchanged, so that Bullet discards the pairs and algorithms made
  // for the old one.
  RemoveBodyFromWorld(b);
  // The body must switch to the new shape before the next line frees the old compound.
  b.body->setCollisionShape(b.direct ? b.members[0]->shape.get() : compound.get());
  b.compound = std::move(compound);
  btTransform frame = ToBt(BodyFrame(object, com));
  b.body->setWorldTransform(frame);
  b.body->setInterpolationWorldTransform(frame);
  // Both read the body's collision shape and so come after it was set.
  ApplyMass(b);
  ApplyDetection(b);
  if (wasIn) AddBodyToWorld(b);
  // Joint frames hang on the centre of mass.
  if (moved) DropConstraintsOf(&b);
}

// Compares the component's fields with those last applied and passes on only the differences. It
// runs for every body at each sync and from FieldsChanged, so the usual case has to cost little.
void PhysicsWorld::ApplyBodySettings(BodyRecord& b) {
  Rigidbody& rb = *b.rigidbody;
  float mass = rb.mass;
  // The negated comparison also catches NaN. The warning is given once per spell of bad values,
  // since a valid mass clears the flag again.
  if (!(mass > 0) || !std::isfinite(mass)) {
    if (!b.warnedMass)
      world_.log().Error(rb.describe() + ": mass " + std::to_string(rb.mass) +
                         " must be positive and finite; 1 is used");
    b.warnedMass = true;
    mass = 1;
  } else {
    b.warnedMass = false;
  }
  // A recorded mass below 0 marks a body that has had no settings yet, so this branch runs for a
  // new body even when it is not kinematic.
  if (rb.isKinematic != b.kinematic || b.mass < 0) {
    bool wasIn = b.inWorld;
    // Leaving and joining again makes Bullet form the pairs anew; PairWanted answers differently
    // for kinematic and dynamic bodies.
    RemoveBodyFromWorld(b);
    b.kinematic = rb.isKinematic;
    b.mass = mass;
    int flags = b.body->getCollisionFlags();
    if (b.kinematic) {
      b.body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      // Speed left over from its dynamic time must not push what it touches.
      b.body->setLinearVelocity(btVector3(0, 0, 0));
      b.body->setAngularVelocity(btVector3(0, 0, 0));
      b.body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      b.body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      // Forced, because the ordinary setter refuses to leave DISABLE_DEACTIVATION, the state of a
      // kinematic body.
      b.body->forceActivationState(ACTIVE_TAG);
      b.body->setDeactivationTime(0);
    }
    ApplyMass(b);
    if (wasIn) AddBodyToWorld(b);
  } else if (mass != b.mass) {
    b.mass = mass;
    ApplyMass(b);
  }
  if (rb.useGravity != b.gravity) {
    b.gravity = rb.useGravity;
    int flags = b.body->getFlags();
    // The flag keeps Bullet from handing the body world gravity again when it is added or when the
    // world's gravity changes.
    b.body->setFlags(b.gravity ? flags & ~BT_DISABLE_WORLD_GRAVITY
                               : flags | BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(b.gravity ? ToBt(gravity_) : btVector3(0, 0, 0));
    b.body->activate(true);
  }
  // The damping value depends on the step length as well, so a changed fixedDeltaTime alone must
  // recompute it.
  float step = world_.time().fixedDeltaTime;
  if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || step != b.dampingStep) {
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.dampingStep = step;
    b.body->setDamping(DampingFor(rb.drag, step), DampingFor(rb.angularDrag, step));
  }
  if (rb.collisionDetection != b.detection) {
    b.detection = rb.collisionDetection;
    ApplyDetection(b);
  }
}

// ---- sync

BodyRecord* PhysicsWorld::FindBody(const Collider* c) {
  // The nearest Rigidbody upwards decides, the collider's own object included. If that one has no
  // record, the answer is null and the search does not go on to a body further up.
  for (const Transform* t = c->transform(); t; t = t->parent())
    if (Rigidbody* rb = t->object()->GetComponent<Rigidbody>()) return rb->record_;
  return nullptr;
}

static Pose ShapePose(const ColliderRecord& rec) {
  const Transform* t = rec.collider->transform();
  Quat rotation = t->rotation();
  Vec3 position = t->position();
  // The centre is given in local units, so it is scaled and then turned: (0, 1, 0) under scale 2
  // lies 2 m along the object's own up axis. A character's capsule takes this offset too, but
  // stays upright whatever the object's rotation.
  if (rec.desc.center != Vec3(0)) position += rotation * (t->lossyScale() * rec.desc.center);
  return {position, rec.character ? math::Identity() : rotation};
}

// Looks around the object's present world transform. To cover both ends of a move, callers run it
// before and after they change the transform.
void PhysicsWorld::WakeBodiesAround(const btCollisionObject& o) {
  btVector3 lo, hi;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
  for (auto& b : bodies_) {
    if (!b->inWorld || b->kinematic || b->body->isActive()) continue;
    btVector3 blo, bhi;
    b->body->getAabb(blo, bhi);
    if (TestAabbAgainstAabb2(lo, hi, blo, bhi)) b->body->activate(true);
  }
}

// Takes the collider out of Bullet but keeps its shape, so that Attach can put it back in another
// role. Afterwards nothing in Bullet points at the shape, which is why this comes before any
// rebuild of it.
void PhysicsWorld::Detach(ColliderRecord& rec) {
  if (rec.kind == ProxyKind::Body && rec.body) {
    BodyRecord& b = *rec.body;
    b.members.erase(std::remove(b.members.begin(), b.members.end(), &rec), b.members.end());
    rec.kind = ProxyKind::None;
    // Renumbers the remaining children and gives the body a compound without this shape. The last
    // member leaving yields an empty one.
    RebuildCompound(b);
  } else if (rec.object) {
    // What rested on it must not hang in the air.
    if (rec.kind == ProxyKind::Static) WakeBodiesAround(*rec.object);
    bt_->world->removeCollisionObject(rec.object.get());
    rec.object.reset();
  }
  rec.kind = ProxyKind::None;
  rec.body = nullptr;
  rec.child = -1;
}

void PhysicsWorld::Attach(ColliderRecord& rec, BodyRecord* body) {
  // A trigger never becomes part of the compound, where it would act as solid. It gets an object
  // of its own and only remembers the body it follows.
  bool member = body && !rec.trigger;
  rec.body = body;
  if (member) {
    rec.kind = ProxyKind::Body;
    rec.pose =
        RelativePose(rec.collider->transform(), rec.desc.center, body->rigidbody->transform());
    body->members.push_back(&rec);
    RebuildCompound(*body);
    return;
  }
  rec.kind = rec.character ? ProxyKind::Character
             : rec.trigger ? ProxyKind::Trigger
                           : ProxyKind::Static;
  auto o = std::make_unique<btCollisionObject>();
  o->setCollisionShape(rec.shape.get());
  // Kind, record and body must all be set before the object joins the world, because the pair
  // filter reads them as soon as its bounds overlap another's.
  o->setUserIndex(static_cast<int>(rec.kind));
  o->setUserPointer(&rec);
  o->setUserIndex2(rec.collider->object()->layer());
  o->setFriction(kFriction);
  // Whatever follows a transform that may move each step is kinematic to Bullet, the rest static.
  bool moving = rec.kind == ProxyKind::Character || body;
  int flags = moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (rec.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o->setCollisionFlags(flags);
  // Moving objects must never doze off next to a trigger; static ones never move.
  o->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  rec.pose = ShapePose(rec);
  o->setWorldTransform(ToBt(rec.pose));
  o->setInterpolationWorldTransform(ToBt(rec.pose));
  bt_->world->addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter,
                                 btBroadphaseProxy::AllFilter);
  // Moving the pointer leaves the object at its address, so the one Bullet just received stays
  // valid.
  rec.object = std::move(o);
}

void PhysicsWorld::SyncCollider(ColliderRecord& rec) {
  Collider* c = rec.collider;
  ColliderShape desc = c->shape();
  // Most colliders stand still: nothing to do while neither they, their fields nor the
  // bodies they could belong to changed.
  bool trigger = !rec.character && c->isTrigger;
  // All five must hold: a shape was tried, no body came or went, the transform is older than the
  // last sync, and neither the fields nor the trigger flag differ. A collider whose shape failed
  // passes here as well and so stays quiet.
  if (rec.built && rec.bodiesAt == bodySerial_ && rec.transform->lastChange() <= rec.syncedAt &&
      desc == rec.desc && trigger == rec.trigger)
    return;
  rec.syncedAt = world_.transformChanges();
  rec.bodiesAt = bodySerial_;
  Vec3 scale = c->transform()->lossyScale();
  BodyRecord* body = nullptr;
  if (!rec.character) body = FindBody(c);
  if (desc.kind == ColliderShape::Kind::Mesh && body) {
    if (!rec.warnedMeshOnBody)
      world_.log().Warning(c->describe() +
                           ": a mesh collider cannot move with a Rigidbody; it stays static");
    rec.warnedMeshOnBody = true;
    body = nullptr;
  }
  // The order gives precedence: a character is never a trigger or a member, and a trigger below a
  // body stays a trigger.
  ProxyKind want = rec.character ? ProxyKind::Character
                   : trigger     ? ProxyKind::Trigger
                   : body        ? ProxyKind::Body
                                 : ProxyKind::Static;
  bool reshape = !rec.built || !(desc == rec.desc) || scale != rec.scale;
  // A mere change of role reuses the shape. Without a shape there is nothing to attach, so only
  // new fields or a new scale are worth another try.
  if (reshape || (rec.shape && (want != rec.kind || body != rec.body || trigger != rec.trigger))) {
    // First out of Bullet, then rebuilt: BuildShape frees the shape that a compound or object
    // would still point at.
    Detach(rec);
    if (reshape) {
      rec.desc = desc;
      rec.scale = scale;
      BuildShape(rec);
    }
    rec.trigger = trigger;
    if (rec.shape) Attach(rec, body);
    return;
  }
  if (rec.kind == ProxyKind::None) return;
  if (rec.kind == ProxyKind::Body) {
    // Measured in the body's frame, so a body that moves along with its colliders shows no change
    // here. Only a collider shifted relative to its body leads to work.
    Pose rel = RelativePose(c->transform(), desc.center, rec.body->rigidbody->transform());
    if (!SamePose(rel, rec.pose)) {
      rec.pose = rel;
      Wake(*rec.body);
      // A directly given shape has no child transform that could take the new offset, so the body
      // is built anew. In a compound just the child moves, and the centre of mass stays where the
      // last rebuild put it.
      if (rec.body->direct) {
        RebuildCompound(*rec.body);
      } else {
        rec.body->compound->updateChildTransform(
            rec.child, ToBt(Pose{rel.position - rec.body->com, rel.rotation}));
        if (rec.body->inWorld) bt_->world->updateSingleAabb(rec.body->body.get());
      }
    }
    return;
  }
  Pose p = ShapePose(rec);
  if (!SamePose(p, rec.pose)) {
    // Sleeping bodies take no notice of static geometry moving: wake those it leaves
    // and those it meets.
    if (rec.kind == ProxyKind::Static) WakeBodiesAround(*rec.object);
    rec.pose = p;
    rec.object->setWorldTransform(ToBt(p));
    rec.object->setInterpolationWorldTransform(ToBt(p));
    // Sleeping and static objects get no new bounds from a step, so queries would miss the
    // collider at its new place without this.
    bt_->world->updateSingleAabb(rec.object.get());
    if (rec.kind == ProxyKind::Static) WakeBodiesAround(*rec.object);
  }
}

void PhysicsWorld::SyncBody(BodyRecord& b, bool step) {
  ApplyBodySettings(b);
  if (!b.inWorld) AddBodyToWorld(b);
  Transform* t = b.rigidbody->transform();
  // Move requests are taken up only in a physics step. A sync made for a query leaves them
  // pending.
  bool moveTo = step && (b.movePosition || b.moveRotation);
  // Neither it nor its parents moved since its pose was last read or written.
  if (!moveTo && b.shownAt > 0 && t->lastChange() <= b.shownAt) {
    if (step) Rest(b);
    return;
  }
  b.depth = Depth(t);
  Pose now = TransformPose(t);
  // The requests stay set here, because WriteBack looks at them to know that it must move the
  // transform. If only one of the two was given, the other part keeps its present value.
  if (b.kinematic && moveTo) {
    Pose target{b.movePosition.value_or(now.position), b.moveRotation.value_or(now.rotation)};
    // Only the world transform: Bullet reads the travel as the body's velocity.
    b.body->setWorldTransform(ToBt(BodyFrame(target, b.com)));
    Wake(b);
    return;
  }
  // For a dynamic body the request becomes a jump: it is cleared, written to the transform, and
  // goes through the teleport path below.
  if (moveTo) {
    now = {b.movePosition.value_or(now.position), b.moveRotation.value_or(now.rotation)};
    b.movePosition.reset();
    b.moveRotation.reset();
    t->SetPositionAndRotation(now.position, now.rotation);
    // Read back rather than reused, since the way through the parents' transforms can round the
    // values.
    now = TransformPose(t);
  }
  b.shownAt = world_.transformChanges();
  // The transform counts as changed, yet the pose is the one already shown, for instance after it
  // was written and restored. Bullet is left alone and the body keeps its motion.
  if (SamePose(now, b.shown)) {
    if (step) Rest(b);
    return;
  }
  // Teleported: the transform was set by hand.
  btTransform frame = ToBt(BodyFrame(now, b.com));
  b.body->setWorldTransform(frame);
  b.body->setInterpolationWorldTransform(frame);
  // The whole history takes the new pose; otherwise interpolation would draw the object sliding
  // across the gap.
  b.shown = b.previous = b.current = now;
  if (!b.kinematic) b.body->activate(true);
  Wake(b);
  bt_->world->updateSingleAabb(b.body.get());
}

// A kinematic body that stands still is left out of Bullet's per-step work (its bounds,
// and its pairs with what sleeps too): after a second still step, so that Bullet has
// seen it at rest and gives it no speed. Anything that moves or reshapes it wakes it.
void PhysicsWorld::Rest(BodyRecord& b) {
  // Counts still steps: the first one returns, the second puts the body to sleep. Dynamic bodies
  // leave at once, as Bullet decides about their rest itself.
  if (!b.kinematic || ++b.stillSteps < 2) return;
  if (b.body->getActivationState() != ISLAND_SLEEPING)
    b.body->forceActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::Wake(BodyRecord& b) {
  if (!b.kinematic) return;
  // Starting the count again gives the body two more still steps before it can rest.
  b.stillSteps = 0;
  if (b.body->getActivationState() == ISLAND_SLEEPING)
    b.body->forceActivationState(DISABLE_DEACTIVATION);
}

void PhysicsWorld::Sync(bool step) {
  // Colliders first: compounds are built from them.
  for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(*colliders_[i]);
  for (auto& b : bodies_) SyncBody(*b, step);
  // Last, because a rebuilt compound or a removed body may have dropped constraints, and new
  // frames must be measured from the final body frames.
  for (auto& j : joints_) SyncJoint(*j);
}

void PhysicsWorld::SyncTransforms() {
  // Queries come in bursts (a cone of rays, a character's sweeps) with nothing moved in
  // between: then only the components' own fields can differ, and those are cheap to
  // look at, unlike every collider's world pose.
  if (burstSynced_) return;
  // Remembered only inside a burst. Outside one it stays false, and each query checks for changes.
  burstSynced_ = burstDepth_ > 0;
  CopyLayers();
  // The counter covers transforms and registrations, FieldsChanged the component fields. Either
  // one alone would let a query work on old data.
  if (syncedAt_ == world_.transformChanges() && !FieldsChanged()) return;
  Sync(false);
  syncedAt_ = world_.transformChanges();
}

void PhysicsWorld::CopyLayers() {
  // Layers rarely change, so a World-wide counter spares the pass over all objects. Both the step
  // and the queries come through here.
  if (layersAt_ == world_.layerChanges()) return;
  layersAt_ = world_.layerChanges();
  for (const auto& rec : colliders_)
    if (rec->object) rec->object->setUserIndex2(rec->collider->object()->layer());
  for (const auto& b : bodies_) b->body->setUserIndex2(b->rigidbody->object()->layer());
}

bool PhysicsWorld::FieldsChanged() {
  for (const auto& rec : colliders_) {
    const Collider* c = rec->collider;
    if (!rec->built || !(c->shape() == rec->desc)) return true;
    if (!rec->character && c->isTrigger != rec->trigger) return true;
  }
  for (auto& b : bodies_) {
    // Not only a check: changed body settings are applied on the spot and need no full sync. If a
    // collider made the function return earlier, the sync that follows applies them instead.
    ApplyBodySettings(*b);
    if (!b->inWorld) return true;
  }
  return false;
}

// ---- step

void PhysicsWorld::EarlyUpdate() {
  const Time& time = world_.time();
  float dt =
      std::min(time.unscaledDeltaTime, time.maximumDeltaTime) * std::max(0.0f, time.timeScale);
  // The moment this frame will reach, with the delta capped and scaled. At time 10 with a hitch of
  // 0.5 s, a cap of 0.333 and scale 1, it is 10.333.
  frameEnd_ = time.time + dt;
  ShowInterpolated();
}

float PhysicsWorld::InterpolationAlpha() const {
  const Time& time = world_.time();
  // Without a step length there is nothing to blend over, so the newest pose is shown.
  if (!(time.fixedDeltaTime > 0)) return 1;
  // How far the frame's end lies past the last step, as a part of one step: frame end 1.03, fixed
  // time 1.02 and a step of 0.02 give 0.5, halfway from the previous to the current pose.
  return std::clamp(static_cast<float>((frameEnd_ - time.fixedTime) / time.fixedDeltaTime), 0.0f,
                    1.0f);
}

void PhysicsWorld::FixedStep(float dt) {
  CopyLayers();
  Sync(true);
  // Read after the sync and before the solver, which changes the velocities as soon as bodies
  // meet.
  for (auto& b : bodies_) b->stepVelocity = FromBt(b->body->getLinearVelocity());
  // With 0 as the largest number of substeps Bullet advances by exactly `dt` in one step and keeps
  // no remainder of its own.
  bt_->world->stepSimulation(dt, 0, dt);
  // Transforms are written before contacts are processed, so that they already hold the poses
  // after the step.
  WriteBack();
  contacts_->AfterStep(*bt_->dispatcher, ignoreMatrix_);
}

void PhysicsWorld::WriteBack() {
  std::vector<BodyRecord*> order;
  order.reserve(bodies_.size());
  for (auto& b : bodies_)
    if (b->inWorld) order.push_back(b.get());
  // Parents first: writing a parent moves its children's world poses.
  std::stable_sort(order.begin(), order.end(),
                   [](const BodyRecord* x, const BodyRecord* y) { return x->depth < y->depth; });
  float alpha = InterpolationAlpha();
  for (BodyRecord* b : order) {
    Transform* t = b->rigidbody->transform();
    if (b->kinematic) {
      // Without a request the transform leads and Bullet follows, so there is nothing to write.
      if (!b->movePosition && !b->moveRotation) continue;
      Pose target = ObjectPose(*b->body, b->com);
      b->movePosition.reset();
      b->moveRotation.reset();
      t->SetPositionAndRotation(target.position, target.rotation);
      // Takes what the transform reports, not the target, so that rounding does not look like a
      // teleport. The stamp on the next line tells SyncBody that the body's own write is no news.
      b->shown = b->previous = b->current = TransformPose(t);
      b->shownAt = world_.transformChanges();
      continue;
    }
    b->previous = b->current;
    b->current = ObjectPose(*b->body, b->com);
    // Bullet always holds the newest pose, while the transform may show a blend: previous x 1.0
    // and current x 1.2 at alpha 0.5 show 1.1. `shown` remembers the blend, so the next sync does
    // not push it back into Bullet.
    Pose show = b->rigidbody->interpolation == RigidbodyInterpolation::Interpolate
                    ? Blend(b->previous, b->current, alpha)
                    : b->current;
    t->SetPositionAndRotation(show.position, show.rotation);
    b->shown = TransformPose(t);
    b->shownAt = world_.transformChanges();
  }
}

void PhysicsWorld::ShowInterpolated() {
  float alpha = InterpolationAlpha();
  for (auto& b : bodies_) {
    if (!b->inWorld || b->kinematic ||
        b->rigidbody->interpolation != RigidbodyInterpolation::Interpolate)
      continue;
    Transform* t = b->rigidbody->transform();
    // A transform set by hand since is a teleport for the next sync to take.
    if (!SamePose(TransformPose(t), b->shown)) continue;
    Pose show = Blend(b->previous, b->current, alpha);
    t->SetPositionAndRotation(show.position, show.rotation);
    b->shown = TransformPose(t);
    b->shownAt = world_.transformChanges();
  }
}

// ---- joints

void PhysicsWorld::DropConstraintsOf(const BodyRecord* body) {
  // Only the Bullet side is dropped. The records stay, and the next SyncJoint forms new
  // constraints from the poses the bodies have then.
  for (auto& j : joints_) {
    if (!j->constraint || (j->a != body && j->b != body)) continue;
    bt_->world->removeConstraint(j->constraint.get());
    j->constraint.reset();
    j->a = j->b = nullptr;
  }
}

static void ApplyLimits(JointRecord& j) {
  const CharacterJoint& cj = *j.joint;
  // Bullet's twist range is symmetric: this body's frame is turned to the middle of
  // ours, so that the range runs from the low to the high limit.
  float mid = (cj.lowTwistLimit + cj.highTwistLimit) * 0.5f;
  // The frames are turned only when the middle changes. Limits of -20 and 70 give a middle of 25
  // and a half range of 45. The turn always starts from the unturned `restA`, so repeated changes
  // do not add up.
  if (mid != j.mid) {
    j.mid = mid;
    btTransform turn(ToBt(math::AngleAxis(-mid, math::Right())), btVector3(0, 0, 0));
    j.constraint->setFrames(j.restA * turn, j.restB);
  }
  auto rad = [](float deg) { return deg * math::kDeg2Rad; };
  // Limits are used by size, their sign ignored, and held below a half turn.
  float swing1 = std::clamp(std::abs(cj.swing1Limit), 0.0f, 177.0f);
  float swing2 = std::clamp(std::abs(cj.swing2Limit), 0.0f, 177.0f);
  // Sorted here, so limits given the wrong way round still describe the same range.
  float low = std::min(cj.lowTwistLimit, cj.highTwistLimit);
  float high = std::max(cj.lowTwistLimit, cj.highTwistLimit);
  float twist = std::clamp((high - low) * 0.5f, 0.0f, 180.0f);
  // Bullet's cone: twist about x, swing 1 about z, swing 2 about y.
  j.constraint->setLimit(rad(swing1), rad(swing2), rad(twist));
}

void PhysicsWorld::SyncJoint(JointRecord& j) {
  CharacterJoint& cj = *j.joint;
  Rigidbody* own = cj.GetComponent<Rigidbody>();
  BodyRecord* a = own ? own->record_ : nullptr;
  // A joint whose other body was never set hangs on the world. One that was set but has since gone
  // gives a null record below, and then the joint has no constraint at all.
  bool toWorld = !cj.connectedBody.wasSet();
  BodyRecord* b = nullptr;
  if (!toWorld)
    if (Rigidbody* other = cj.connectedBody.get()) b = other->record_;
  // Both ends must be in the Bullet world, and a body cannot be joined to itself.
  bool can = a && a->inWorld && (toWorld || (b && b->inWorld && b != a));
  // Any change of partner or of the collision setting means a new constraint, since both are fixed
  // when it is added.
  if (j.constraint && (!can || j.a != a || j.b != b || j.collide != cj.enableCollision)) {
    bt_->world->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
  }
  if (!j.constraint && can) {
    Transform* t = cj.transform();
    // Builds a right-handed frame in world space with x as the twist axis. A zero axis falls back
    // to the object's right.
    Vec3 x = math::Normalized(t->TransformDirection(cj.axis));
    if (x == Vec3(0)) x = t->right();
    Vec3 z = t->TransformDirection(cj.swingAxis);
    // Removes the part of the swing axis that runs along x, leaving a right angle: x (1, 0, 0) and
    // swing axis (1, 1, 0) give z (0, 1, 0).
    z = math::Normalized(z - x * glm::dot(z, x));
    // The swing axis was zero or parallel to x, so any perpendicular will do. Up is crossed with x
    // unless x is itself nearly vertical, where that product would vanish.
    if (z == Vec3(0))
      z = math::Normalized(glm::cross(x, std::abs(x.y) < 0.9f ? math::Up() : math::Right()));
    Vec3 y = glm::cross(z, x);
    Quat basis = glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
    btTransform joint(ToBt(basis), ToBt(t->TransformPoint(cj.anchor)));
    // Both ends are measured from the same world frame, so the pose at this moment becomes the
    // rest pose and the constraint starts without error.
    j.restA = a->body->getWorldTransform().inverse() * joint;
    j.restB = toWorld ? joint : b->body->getWorldTransform().inverse() * joint;
    j.constraint = std::make_unique<btConeTwistConstraint>(
        *a->body, toWorld ? *bt_->ground : *b->body, j.restA, j.restB);
    // New frames are unturned, so ApplyLimits below turns them again when the middle is not 0.
    j.mid = 0;
    j.a = a;
    j.b = b;
    j.collide = cj.enableCollision;
    // Bullet's flag says whether to switch collisions between the two off, hence the negation.
    bt_->world->addConstraint(j.constraint.get(), !cj.enableCollision);
  }
  if (j.constraint) ApplyLimits(j);
}

// ---- queries

namespace {

// Works in two stages: Object refuses whole Bullet objects before their shapes are tested, Accept
// judges the collider that was actually hit. The pointers are borrowed and must outlive the query.
struct QueryFilter {
  int layerMask = ~0;
  bool hitTriggers = true;
  const std::vector<Collider*>* exclude = nullptr;
  const std::function<bool(const hollow::Object&)>* only = nullptr;

  bool Object(const btCollisionObject* o) const {
    // Besides unwanted triggers, untagged objects are refused here. The type is written
    // `hollow::Object` below because this method hides the name.
    Proxy p = ProxyOf(o);
    if (p.kind == ProxyKind::None || (!hitTriggers && p.trigger())) return false;
    // One collider of its own: its layer can be refused before any shape test (a body's
    // colliders may lie on several layers, and are checked one by one once hit).
    if (p.kind != ProxyKind::Body && p.collider && LayerOf(o) >= 0 &&
        !((layerMask >> LayerOf(o)) & 1))
      return false;
    if (!only || !*only) return true;
    // What a hit would name: the body's object, or the collider's own.
    const hollow::Object* named = p.body       ? p.body->rigidbody->object()
                                  : p.collider ? p.collider->collider->object()
                                               : nullptr;
    return named && (*only)(*named);
  }
  Collider* Accept(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) const {
    Proxy p = ProxyOf(o);
    // For a compound, Bullet reports the child that was hit in the field meant for triangles. For
    // a mesh the same field is a real triangle index, so it is read only for bodies.
    int child = p.kind == ProxyKind::Body && info ? info->m_triangleIndex : -1;
    Collider* c = ColliderOf(p, child);
    if (!c || !((layerMask >> c->object()->layer()) & 1)) return nullptr;
    if (exclude && std::find(exclude->begin(), exclude->end(), c) != exclude->end()) return nullptr;
    return c;
  }
};

struct Found {
  Collider* collider = nullptr;
  const btCollisionObject* object = nullptr;
  float fraction = 1;
  Vec3 normal{0};
  Vec3 point{0};
};

class RayCallback : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(QueryFilter filter, bool all) : filter_(filter), all_(all) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter_.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    Collider* c = filter_.Accept(r.m_collisionObject, r.m_localShapeInfo);
    // The fraction is returned unchanged, so a refused collider neither ends nor shortens the ray
    // and what lies behind it can still be hit.
    if (!c) return m_closestHitFraction;
    Vec3 n = FromBt(normalInWorld
                        ? r.m_hitNormalLocal
                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
    if (all_) {
      // A collider can report several hits, such as two triangles of one mesh; only its nearest is
      // kept. The fraction returned stays as it was, so the ray keeps its full length for the
      // others.
      auto it =
          std::find_if(found.begin(), found.end(), [c](const Found& f) { return f.collider == c; });
      if (it == found.end()) {
        found.push_back({c, r.m_collisionObject, r.m_hitFraction, n, Vec3(0)});
      } else if (r.m_hitFraction < it->fraction) {
        *it = {c, r.m_collisionObject, r.m_hitFraction, n, Vec3(0)};
      }
      return m_closestHitFraction;
    }
    // Shortening the ray makes Bullet pass over everything farther away, so each accepted hit may
    // simply replace the last.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    found.assign(1, {c, r.m_collisionObject, r.m_hitFraction, n, Vec3(0)});
    return r.m_hitFraction;
  }
  std::vector<Found> found;

 private:
  QueryFilter filter_;
  bool all_;
};

class SweepCallback : public btCollisionWorld::ConvexResultCallback {
 public:
  explicit SweepCallback(QueryFilter filter) : filter_(filter) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter_.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    // Hits arrive in no useful order, so farther ones are dropped before the filter is asked. A
    // refused collider below does not shorten the sweep.
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    Collider* c = filter_.Accept(r.m_hitCollisionObject, r.m_localShapeInfo);
    if (!c) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    Vec3 n = FromBt(normalInWorld ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                        r.m_hitNormalLocal);
    best = {c, r.m_hitCollisionObject, r.m_hitFraction, n, FromBt(r.m_hitPointLocal)};
    return m_closestHitFraction;
  }
  Found best;

 private:
  QueryFilter filter_;
};

class OverlapCallback : public btCollisionWorld::ContactResultCallback {
 public:
  OverlapCallback(QueryFilter filter, const btCollisionObject* probe, bool firstOnly)
      : filter_(filter), probe_(probe), firstOnly_(firstOnly) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // Once something was found, all remaining objects are refused, which makes a mere check end
    // quickly.
    if (firstOnly_ && !found.empty()) return false;
    return filter_.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // Bullet may pass the probe as either of the two, so the other side and its child index are
    // picked by comparison.
    bool probeFirst = w0->getCollisionObject() == probe_;
    const btCollisionObject* other =
        probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    btCollisionWorld::LocalShapeInfo info{-1, probeFirst ? i1 : i0};
    Collider* c = filter_.Accept(other, &info);
    // One collider can give several contact points but is listed once.
    if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
  std::vector<Collider*> found;

 private:
  QueryFilter filter_;
  const btCollisionObject* probe_;
  bool firstOnly_;
};

}  // namespace

static bool HitsTriggers(const PhysicsWorld& pw, QueryTriggerInteraction q) {
  switch (q) {
    case QueryTriggerInteraction::Ignore:
      return false;
    case QueryTriggerInteraction::Collide:
      return true;
    case QueryTriggerInteraction::UseGlobal:
      break;
  }
  return pw.queriesHitTriggers;
}

static RaycastHit MakeHit(const Found& f, Vec3 origin, Vec3 dir, float length, bool sweep) {
  RaycastHit hit;
  hit.collider = f.collider;
  // The fraction is a part of the length actually cast: 0.25 of 10 m is 2.5 m. For a sweep this is
  // the way the sphere's centre went, which is why the point then comes from Bullet instead.
  hit.distance = f.fraction * length;
  hit.point = sweep ? f.point : origin + dir * hit.distance;
  // Turned to face against the cast, so that hitting the back of a triangle still gives a normal
  // towards the origin.
  hit.normal = glm::dot(f.normal, dir) > 0 ? -f.normal : f.normal;
  hit.normal = math::Normalized(hit.normal);
  Proxy p = ProxyOf(f.object);
  // Also set for a trigger that follows a body, so such a hit names the body's object rather than
  // the collider's own.
  hit.rigidbody = p.body ? p.body->rigidbody : nullptr;
  hit.object = hit.rigidbody ? hit.rigidbody->object() : f.collider->object();
  return hit;
}

// Bad arguments come from game maths gone wrong; they are told once per call.
static bool CheckCast(Log& log, const char* what, Vec3 origin, Vec3 direction, float maxDistance,
                      Vec3& dir, float& length) {
  // An infinite distance is allowed and cut below; only NaN is refused.
  if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
    log.Error(std::string(what) + ": origin " + Text(origin) + ", direction " + Text(direction) +
              " or distance " + std::to_string(maxDistance) + " is not finite; nothing is hit");
    return false;
  }
  dir = math::Normalized(direction);
  // A zero direction or distance hits nothing and is not logged.
  if (dir == Vec3(0) || maxDistance <= 0) return false;
  // The end point is origin + dir * length, which must be finite: an infinite distance becomes
  // 100000 m.
  length = std::min(maxDistance, kMaxQueryDistance);
  return true;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers) {
  Vec3 dir;
  float length = 0;
  if (!CheckCast(world_.log(), "Raycast", origin, direction, maxDistance, dir, length))
    return false;
  SyncTransforms();
  RayCallback cb({layerMask, HitsTriggers(*this, triggers), nullptr}, false);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  bt_->world->rayTest(from, to, cb);
  if (cb.found.empty()) return false;
  // `hit` is written only on success, so after a miss the caller's value is unchanged.
  hit = MakeHit(cb.found.front(), origin, dir, length, false);
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction triggers) {
  Vec3 dir;
  float length = 0;
  std::vector<RaycastHit> hits;
  if (!CheckCast(world_.log(), "RaycastAll", origin, direction, maxDistance, dir, length))
    return hits;
  SyncTransforms();
  RayCallback cb({layerMask, HitsTriggers(*this, triggers), nullptr}, true);
  bt_->world->rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
  for (const Found& f : cb.found) hits.push_back(MakeHit(f, origin, dir, length, false));
  // Found in the order Bullet visits the objects, so the hits are sorted by distance at the end.
  std::sort(hits.begin(), hits.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                              float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  if (!std::isfinite(radius) || radius < 0) {
    world_.log().Error("SphereCast: radius " + std::to_string(radius) +
                       " must be finite and not negative; nothing is hit");
    return false;
  }
  // A vanishing sphere is cast as a ray, with the ray's rules for what contains the origin.
  if (radius < 1e-6f) return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
  Vec3 dir;
  float length = 0;
  if (!CheckCast(world_.log(), "SphereCast", origin, direction, maxDistance, dir, length))
    return false;
  // Collects what the sphere touches at its start, with the same mask and trigger setting, so that
  // the sweep can leave it out. The call also brings physics up to date, so no separate
  // SyncTransforms is needed here.
  std::vector<Collider*> start = OverlapSphere(origin, radius, layerMask, triggers);
  btSphereShape sphere(radius);
  SweepCallback cb({layerMask, HitsTriggers(*this, triggers), &start});
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
  bt_->world->convexSweepTest(&sphere, from, to, cb, 0);
  // Nothing was met, or only colliders that the sphere overlapped from the start.
  if (!cb.best.collider) return false;
  hit = MakeHit(cb.best, origin, dir, length, true);
  return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 position, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers, bool firstOnly,
                                                   const std::function<bool(const Object&)>& only) {
  if (!Finite(position) || !std::isfinite(radius) || radius < 0) {
    world_.log().Error("OverlapSphere: position " + Text(position) + " or radius " +
                       std::to_string(radius) + " is not usable; nothing overlaps");
    return {};
  }
  SyncTransforms();
  // Radius 0 is allowed and asks about a point; the tiny minimum gives Bullet a real sphere to
  // test.
  btSphereShape sphere(std::max(radius, 1e-6f));
  // Lives only for this call and never joins the world. The shape must outlive the test, as the
  // probe just points at it.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
  // The address of `only` is passed even when the function is empty; the filter tests for that
  // itself.
  OverlapCallback cb({layerMask, HitsTriggers(*this, triggers), nullptr, &only}, &probe, firstOnly);
  bt_->world->contactTest(&probe, cb);
  return cb.found;
}

}  // namespace hollow
