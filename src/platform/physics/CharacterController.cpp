#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/PhysicsWorld.h"

namespace hollow {

using namespace physics;

HOLLOW_TYPE(CharacterController) {
  t.Field("height", &CharacterController::height)
      .Field("radius", &CharacterController::radius)
      .Field("center", &CharacterController::center)
      .Field("slopeLimit", &CharacterController::slopeLimit)
      .Field("stepOffset", &CharacterController::stepOffset)
      .Field("skinWidth", &CharacterController::skinWidth);
}

ColliderShape CharacterController::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  s.direction = 1;
  return s;
}

void CharacterController::OnEnable() {
  warnedInactive_ = false;
  Collider::OnEnable();
}

namespace {

constexpr int kIterations = 5;  // slides per pass
constexpr float kGap = 1e-3f;   // stop this short of a contact, along the motion
constexpr float kMinMove = 1e-5f;
constexpr float kProbeIn = 0.02f;  // how far into an edge the ground probe looks
constexpr float kProbeUp = 0.05f;  // and from how high above the contact

const Vec3 kUp(0, 1, 0);

float Sane(float v, float lo, float hi, float fallback) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

/// What stops the capsule: solid, not dynamic, not part of the character itself, on
/// a layer the character's layer collides with.
struct MoverFilter {
  const btCollisionObject* self;
  const Transform* root;
  int layer;
  const uint32_t* matrix;
  // What the capsule overlaps while it is pushed out: none of it stands in the way.
  const std::vector<const btCollisionObject*>* overlapped = nullptr;

  bool Object(const btCollisionObject* o) const {
    if (o == self) return false;
    if (overlapped && std::find(overlapped->begin(), overlapped->end(), o) != overlapped->end())
      return false;
    Proxy p = ProxyOf(o);
    if (p.kind == ProxyKind::None || p.trigger() || p.dynamic()) return false;
    // One collider of its own: its layer can be refused before any shape test.
    return p.kind == ProxyKind::Body || LayerOf(o) < 0 || LayersCollide(matrix, layer, LayerOf(o));
  }
  bool Accept(const btCollisionObject* o, int child) const {
    Proxy p = ProxyOf(o);
    Collider* c = ColliderOf(p, p.kind == ProxyKind::Body ? child : -1);
    if (!c || c->transform()->IsChildOf(root)) return false;
    return LayersCollide(matrix, layer, c->object()->layer());
  }
};

struct Hit {
  bool hit = false;
  float fraction = 1;
  Vec3 normal{0};
  Vec3 point{0};
};

class SweepCallback : public btCollisionWorld::ConvexResultCallback {
 public:
  explicit SweepCallback(const MoverFilter& f) : f_(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return f_.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    if (!f_.Accept(r.m_hitCollisionObject, child)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    best = {true, r.m_hitFraction, FromBt(n), FromBt(r.m_hitPointLocal)};
    return m_closestHitFraction;
  }
  Hit best;

 private:
  const MoverFilter& f_;
};

class PushCallback : public btCollisionWorld::ContactResultCallback {
 public:
  PushCallback(const MoverFilter& f, const btCollisionObject* probe) : f_(f), probe_(probe) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return f_.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    bool probeFirst = w0->getCollisionObject() == probe_;
    const btCollisionObject* other =
        probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    if (!f_.Accept(other, probeFirst ? i1 : i0)) return 0;
    float depth = -cp.getDistance();
    if (depth > 0 && std::find(overlapped.begin(), overlapped.end(), other) == overlapped.end())
      overlapped.push_back(other);
    if (depth <= deepest) return 0;
    // Bullet's normal points from the second object towards the first.
    Vec3 n = FromBt(cp.m_normalWorldOnB);
    deepest = depth;
    out = probeFirst ? n : -n;
    return 0;
  }
  float deepest = 0;
  Vec3 out{0};
  std::vector<const btCollisionObject*> overlapped;

 private:
  const MoverFilter& f_;
  const btCollisionObject* probe_;
};

class RayCallback : public btCollisionWorld::RayResultCallback {
 public:
  explicit RayCallback(const MoverFilter& f) : f_(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return f_.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    if (!f_.Accept(r.m_collisionObject, child)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    normal = FromBt(n);
    return m_closestHitFraction;
  }
  Vec3 normal{0};

 private:
  const MoverFilter& f_;
};

/// One Move: an up pass (the step lift and any upward motion), a side pass that slides
/// along walls, and a down pass that lands. The capsule swept is the character's
/// grown by the skin, so that the real one keeps the skin's distance.
class Mover {
 public:
  Mover(btCollisionWorld& world, MoverFilter filter, float radius, float half, float skin,
        float slopeLimit, float stepOffset)
      : world_(world),
        filter_(filter),
        radius_(radius + skin),
        half_(half),
        sweep_(radius + skin, 2 * half),
        push_(radius + skin * 0.5f, 2 * half),
        cosLimit_(std::cos(slopeLimit * math::kDeg2Rad)),
        stepOffset_(stepOffset) {
    probe_.setCollisionShape(&push_);
  }

  struct Result {
    Vec3 pos{0};
    CollisionFlags flags = CollisionFlags::None;
    bool landed = false;  // the down pass ended on walkable ground
  };

  /// Pushes the capsule out of what it overlaps (geometry that moved into it), as far
  /// as nothing else stands in the way: pressed against a wall, it stays in what
  /// pushes rather than going through the wall.
  Vec3 Depenetrate(Vec3 pos) {
    for (int i = 0; i < 4; ++i) {
      probe_.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos)));
      PushCallback cb(filter_, &probe_);
      world_.contactTest(&probe_, cb);
      if (cb.deepest < 1e-4f) break;
      Vec3 push = cb.out * (cb.deepest + 1e-4f);
      MoverFilter past = filter_;
      past.overlapped = &cb.overlapped;
      Hit h = Sweep(pos, pos + push, past);
      if (!h.hit) {
        pos += push;
        continue;
      }
      float len = glm::length(push);
      pos += push / len * std::max(0.0f, h.fraction * len - kGap);
      break;
    }
    return pos;
  }

  Result Run(Vec3 start, Vec3 horizontal, float vertical, float lift) {
    Result r{start, CollisionFlags::None, false};
    float bottom = start.y - half_ - radius_;
    float rise = std::max(vertical, 0.0f);
    float moved = 0;
    if (lift + rise > kMinMove) {
      Hit h = Sweep(r.pos, r.pos + kUp * (lift + rise));
      moved = h.hit ? std::max(0.0f, h.fraction * (lift + rise) - kGap) : lift + rise;
      r.pos += kUp * moved;
      if (h.hit && moved < rise) r.flags |= Classify(h.point, r.pos);
    }
    float lifted = moved - std::min(moved, rise);
    if (glm::length(horizontal) > kMinMove) r.pos = Side(r.pos, horizontal, bottom, r.flags);
    float down = lifted + std::max(-vertical, 0.0f);
    if (down > kMinMove) r.pos = Down(r.pos, down, bottom, r.flags, r.landed);
    return r;
  }

 private:
  Hit Sweep(Vec3 from, Vec3 to) { return Sweep(from, to, filter_); }
  Hit Sweep(Vec3 from, Vec3 to, const MoverFilter& filter) {
    if (glm::length(to - from) < kMinMove) return {};
    SweepCallback cb(filter);
    world_.convexSweepTest(&sweep_, btTransform(btQuaternion::getIdentity(), ToBt(from)),
                           btTransform(btQuaternion::getIdentity(), ToBt(to)), cb, 0);
    Hit h = cb.best;
    if (h.hit) {
      h.normal = math::Normalized(h.normal);
      if (glm::dot(h.normal, to - from) > 0) h.normal = -h.normal;
    }
    return h;
  }

  bool Walkable(Vec3 n) const { return n.y >= cosLimit_ - 1e-4f; }

  CollisionFlags Classify(Vec3 point, Vec3 center) const {
    if (point.y < center.y - half_ - 1e-3f) return CollisionFlags::Below;
    if (point.y > center.y + half_ + 1e-3f) return CollisionFlags::Above;
    return CollisionFlags::Sides;
  }

  /// The face under a contact: an edge met by the rounded bottom reads as the face
  /// beyond it, a slope as itself.
  Vec3 GroundNormal(const Hit& h) {
    Vec3 in(-h.normal.x, 0, -h.normal.z);
    in = glm::length(in) > 1e-4f ? glm::normalize(in) * kProbeIn : Vec3(0);
    Vec3 from = h.point + in + kUp * kProbeUp;
    Vec3 to = from - kUp * (2 * kProbeUp);
    RayCallback cb(filter_);
    world_.rayTest(ToBt(from), ToBt(to), cb);
    return cb.hasHit() ? math::Normalized(cb.normal) : h.normal;
  }

  Vec3 Side(Vec3 pos, Vec3 motion, float bottom, CollisionFlags& flags) {
    Vec3 remaining = motion;
    Vec3 previous(0);
    for (int i = 0; i < kIterations; ++i) {
      float len = glm::length(remaining);
      if (len < kMinMove) break;
      Vec3 dir = remaining / len;
      Hit h = Sweep(pos, pos + remaining);
      if (!h.hit) {
        pos += remaining;
        break;
      }
      float travel = h.fraction * len;
      pos += dir * std::max(0.0f, travel - kGap);
      flags |= Classify(h.point, pos);
      Vec3 n = h.normal;
      // Too steep, or higher than a step: a wall, whatever its slope.
      if (!Walkable(n) || h.point.y - bottom > stepOffset_ + 1e-3f) {
        n.y = 0;
        if (glm::length(n) < 1e-4f) break;
        n = glm::normalize(n);
      }
      Vec3 rest = dir * (len - travel);
      float into = glm::dot(rest, n);
      if (into < 0) rest -= n * into;
      // In a corner, follow the crease instead of bouncing between the two faces.
      if (i > 0 && glm::dot(rest, previous) < 0) {
        Vec3 crease = glm::cross(previous, n);
        float cl = glm::length(crease);
        rest = cl > 1e-4f ? (crease / cl) * glm::dot(rest, crease / cl) : Vec3(0);
      }
      previous = n;
      remaining = rest;
    }
    return pos;
  }

  Vec3 Down(Vec3 pos, float distance, float bottom, CollisionFlags& flags, bool& landed) {
    Vec3 remaining = -kUp * distance;
    for (int i = 0; i < kIterations; ++i) {
      float len = glm::length(remaining);
      if (len < kMinMove) break;
      Vec3 dir = remaining / len;
      Hit h = Sweep(pos, pos + remaining);
      if (!h.hit) {
        pos += remaining;
        break;
      }
      float travel = h.fraction * len;
      pos += dir * std::max(0.0f, travel - kGap);
      flags |= Classify(h.point, pos);
      // An edge carries the capsule only where a step could have been climbed.
      bool edge = h.point.y - bottom <= stepOffset_ + 1e-3f && Walkable(GroundNormal(h));
      if (Walkable(h.normal) || edge) {
        landed = true;
        break;
      }
      // Too steep to stand on: slide down along it.
      Vec3 rest = dir * (len - travel);
      float into = glm::dot(rest, h.normal);
      if (into < 0) rest -= h.normal * into;
      remaining = rest;
    }
    return pos;
  }

  btCollisionWorld& world_;
  MoverFilter filter_;
  float radius_;  // grown by the skin
  float half_;    // half the distance between the cap centres
  btCapsuleShape sweep_;
  btCapsuleShape push_;
  btCollisionObject probe_;
  float cosLimit_;
  float stepOffset_;
};

}  // namespace

CollisionFlags CharacterController::Move(Vec3 motion) {
  if (!isActiveAndEnabled()) {
    if (!warnedInactive_)
      log().Error(describe() +
                  ": Move on a disabled controller or an inactive object does nothing");
    warnedInactive_ = true;
    return CollisionFlags::None;
  }
  if (!Finite(motion)) {
    char buf[96];
    std::snprintf(buf, sizeof buf, ": Move by (%g, %g, %g) is not finite; it stays", motion.x,
                  motion.y, motion.z);
    log().Error(describe() + buf);
    return CollisionFlags::None;
  }
  PhysicsWorld& physics = PhysicsWorld::Of(*world());
  physics.SyncTransforms();
  ColliderRecord* rec = physics.RecordOf(this);
  // Without a usable capsule (already logged) it stays where it is.
  if (!rec || !rec->object) return CollisionFlags::None;
  auto* capsule = static_cast<btCapsuleShape*>(rec->shape.get());
  float r = capsule->getRadius();
  float half = capsule->getHalfHeight();
  float skin = Sane(skinWidth, 0, r, 0);
  float full = 2 * (half + r);
  Mover mover(*physics.bt_->world,
              {rec->object.get(), transform(), object()->layer(), physics.ignoreMatrix_}, r, half,
              skin, Sane(slopeLimit, 0, 90, 45), Sane(stepOffset, 0, full, 0));

  Vec3 start = rec->pose.position;
  Vec3 from = mover.Depenetrate(start);
  Vec3 horizontal(motion.x, 0, motion.z);
  float lift = grounded_ && glm::length(horizontal) > kMinMove ? Sane(stepOffset, 0, full, 0) : 0;
  Mover::Result result = mover.Run(from, horizontal, motion.y, lift);
  if (lift > 0) {
    auto along = [&](const Mover::Result& r) {
      Vec3 d = r.pos - from;
      return std::sqrt(d.x * d.x + d.z * d.z);
    };
    // A lift that ends higher without landing climbed what it should not have; a
    // lifted capsule that was stopped may have met a lintel the standing one passes under.
    bool overclimbed = !result.landed && result.pos.y > from.y + 1e-3f;
    bool stopped = along(result) < glm::length(horizontal) - kMinMove;
    if (overclimbed || stopped) {
      Mover::Result flat = mover.Run(from, horizontal, motion.y, 0);
      if (overclimbed || along(flat) > along(result) + kMinMove) result = flat;
    }
  }

  Vec3 delta = result.pos - start;
  transform()->setPosition(transform()->position() + delta);
  Vec3 middle = transform()->position();
  if (center != Vec3(0)) middle += transform()->rotation() * (transform()->lossyScale() * center);
  rec->pose = {middle, math::Identity()};
  rec->object->setWorldTransform(ToBt(rec->pose));
  rec->object->setInterpolationWorldTransform(ToBt(rec->pose));
  physics.bt_->world->updateSingleAabb(rec->object.get());

  float dt = time().deltaTime;
  velocity_ = dt > 0 ? delta / dt : Vec3(0);
  flags_ = result.flags;
  grounded_ = HasAny(flags_, CollisionFlags::Below);
  return flags_;
}

}  // namespace hollow
