/*
 * Turns the contact manifolds left by a physics step into enter and exit callbacks. AfterStep
 * stamps the pairs it finds touching with the step number, creates entries for new ones, and then
 * takes out those whose stamp is old. Exits go out before enters, and the forget calls use the
 * same exit delivery when a collider or body leaves between or during callbacks. Callbacks can
 * therefore re-enter this code, so pairs are erased before their exits are told, and entering_
 * records which pair is halfway through its enters.
 */
#include "platform/physics/ContactTracker.h"

#include <algorithm>
#include <functional>

#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsRecords.h"

namespace hollow {

using namespace physics;
namespace {

// A trigger counts what really overlaps; a solid contact also what rests a hair
// apart, as Bullet keeps resting bodies.
constexpr float kTriggerTouch = 0.0f;
constexpr float kSolidTouch = 0.01f;

// A character reports the velocity of its last Move. Whatever is neither a body nor a character
// counts as standing still.
Vec3 VelocityOf(const Proxy& p, const Collider* c) {
  if (p.kind == ProxyKind::Body) return p.body->stepVelocity;
  if (p.kind == ProxyKind::Character) return static_cast<const CharacterController*>(c)->velocity();
  return Vec3(0);
}

// An object being switched off still has enabled behaviours for a moment; they do
// not hear what its switching off causes.
bool Listening(const Behaviour& b) {
  return b.isActiveAndEnabled() && b.object()->activeInHierarchy();
}

// Gathers the listeners before any callback runs, so callbacks that add or remove components do
// not disturb the walk. They are held as refs because an earlier callback may destroy a later
// listener.
std::vector<Ref<Behaviour>> ListenersOf(const Collider* c) {
  std::vector<Ref<Behaviour>> out;
  auto add = [&out](const Object* o) {
    for (const auto& comp : o->components())
      if (auto* b = dynamic_cast<Behaviour*>(comp.get())) out.emplace_back(b);
  };
  add(c->object());
  // A body on the collider's own object was covered by the first add; adding it again would call
  // its behaviours twice.
  if (Rigidbody* rb = c->attachedRigidbody(); rb && rb->object() != c->object()) add(rb->object());
  return out;
}

}  // namespace

// The mix depends on order, so (a, b) and (b, a) hash apart. Callers must put the two pointers in
// a fixed order first.
size_t ContactTracker::KeyHash::operator()(const Key& k) const {
  size_t a = std::hash<const void*>()(k.first);
  size_t b = std::hash<const void*>()(k.second);
  return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

void ContactTracker::Trigger(Collider* self, Collider* other, bool enter) {
  Ref<Collider> otherRef(other);
  for (auto& ref : ListenersOf(self)) {
    Behaviour* b = ref.get();
    // Checked again for each listener, since the one before may have destroyed or disabled this
    // one or destroyed the other collider.
    if (!b || !Listening(*b) || !otherRef) continue;
    if (enter) {
      b->OnTriggerEnter(other);
    } else {
      b->OnTriggerExit(other);
    }
  }
}

void ContactTracker::Contact(Collider* self, const Collision& collision, bool enter) {
  Ref<Collider> otherRef(collision.collider);
  for (auto& ref : ListenersOf(self)) {
    Behaviour* b = ref.get();
    if (!b || !Listening(*b) || !otherRef) continue;
    if (enter) {
      b->OnCollisionEnter(collision);
    } else {
      b->OnCollisionExit(collision);
    }
  }
}

Collision ContactTracker::SeenFrom(const CollisionPair& p, bool fromA) {
  Collision c;
  c.collider = fromA ? p.b : p.a;
  c.rigidbody = fromA ? p.bodyB : p.bodyA;
  c.object = c.rigidbody ? c.rigidbody->object() : c.collider->object();
  c.relativeVelocity = fromA ? p.relativeVelocity : -p.relativeVelocity;
  c.contacts = p.contacts;
  // Contacts and velocity are stored from a's side, so b gets them mirrored: a relative velocity
  // of (3, 0, 0) for a reads (-3, 0, 0) for b.
  if (!fromA) {
    for (ContactPoint& cp : c.contacts) {
      cp.normal = -cp.normal;
      std::swap(cp.thisCollider, cp.otherCollider);
    }
  }
  return c;
}

void ContactTracker::AfterStep(btCollisionDispatcher& dispatcher, const uint32_t* ignoreMatrix) {
  // Starts at 1 on the first step, so a fresh pair, whose seen is 0, never looks already stamped.
  ++step_;
  std::vector<Key> triggerEnters, collisionEnters;
  int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    Proxy pa = ProxyOf(m->getBody0());
    Proxy pb = ProxyOf(m->getBody1());
    if (pa.kind == ProxyKind::None || pb.kind == ProxyKind::None) continue;
    // A pair skipped here gets no stamp from this manifold, so layers that stop colliding lead to
    // an exit below.
    if (!LayersCollide(ignoreMatrix, m->getBody0(), m->getBody1())) {
      // Bullet no longer updates an ignored pair; what it kept is stale.
      m->clearManifold();
      continue;
    }
    bool trigger = pa.trigger() || pb.trigger();
    float touch = trigger ? kTriggerTouch : kSolidTouch;
    // A manifold can hold points that are still apart. At a distance of 0.005 a solid pair touches
    // but a trigger pair does not; with no point near enough the manifold is passed over.
    int first = -1;
    for (int k = 0; k < points && first < 0; ++k)
      if (m->getContactPoint(k).getDistance() <= touch) first = k;
    if (first < 0) continue;
    const btManifoldPoint& p0 = m->getContactPoint(first);
    Collider* ca = ColliderOf(pa, p0.m_index0);
    Collider* cb = ColliderOf(pb, p0.m_index1);
    if (!ca || !cb || ca == cb) continue;

    if (trigger) {
      // The manifold's body order is not relied on: sorting by address gives the two colliders one
      // key either way round. std::less orders unrelated pointers, which a plain < does not
      // guarantee.
      Key key = std::less<const void*>()(ca, cb) ? Key(ca, cb) : Key(cb, ca);
      auto [it, inserted] = triggers_.try_emplace(key);
      TriggerPair& tp = it->second;
      if (inserted) {
        tp.a = const_cast<Collider*>(static_cast<const Collider*>(key.first));
        tp.b = const_cast<Collider*>(static_cast<const Collider*>(key.second));
        tp.order = ++order_;
        triggerEnters.push_back(key);
      }
      tp.seen = step_;
      continue;
    }

    // A body stands for its colliders in the key. Two boxes of one body resting on the same floor
    // collider thus share one pair and cause one enter.
    const void* ownerA = pa.kind == ProxyKind::Body ? static_cast<const void*>(pa.body->rigidbody)
                                                    : static_cast<const void*>(ca);
    const void* ownerB = pb.kind == ProxyKind::Body ? static_cast<const void*>(pb.body->rigidbody)
                                                    : static_cast<const void*>(cb);
    // From here side a belongs to key.first and side b to key.second, whichever way round the
    // manifold holds them.
    bool swapped = std::less<const void*>()(ownerB, ownerA);
    Key key = swapped ? Key(ownerB, ownerA) : Key(ownerA, ownerB);
    auto [it, inserted] = collisions_.try_emplace(key);
    CollisionPair& cp = it->second;
    if (inserted) {
      cp.order = ++order_;
      collisionEnters.push_back(key);
    }
    const Proxy& sa = swapped ? pb : pa;
    const Proxy& sb = swapped ? pa : pb;
    // The first manifold of the pair in this step replaces last step's contacts, colliders and
    // velocity. Further manifolds of the same pair, as from a compound, only append their points.
    if (cp.seen != step_) {
      cp.seen = step_;
      cp.contacts.clear();
      cp.a = swapped ? cb : ca;
      cp.b = swapped ? ca : cb;
      cp.bodyA = sa.body ? sa.body->rigidbody : nullptr;
      cp.bodyB = sb.body ? sb.body->rigidbody : nullptr;
      cp.relativeVelocity = VelocityOf(sb, cp.b) - VelocityOf(sa, cp.a);
    }
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& mp = m->getContactPoint(k);
      if (mp.getDistance() > touch) continue;
      ContactPoint pt;
      pt.point = (FromBt(mp.getPositionWorldOnA()) + FromBt(mp.getPositionWorldOnB())) * 0.5f;
      // Bullet's normal points from body 1 towards body 0.
      pt.normal = swapped ? -FromBt(mp.m_normalWorldOnB) : FromBt(mp.m_normalWorldOnB);
      pt.separation = mp.getDistance();
      // Looked up per point, because points of one manifold may lie on different colliders of a
      // compound.
      Collider* c0 = ColliderOf(pa, mp.m_index0);
      Collider* c1 = ColliderOf(pb, mp.m_index1);
      pt.thisCollider = swapped ? c1 : c0;
      pt.otherCollider = swapped ? c0 : c1;
      cp.contacts.push_back(pt);
    }
  }

  std::vector<std::pair<Key, TriggerPair>> triggerExits;
  // Ended pairs move to a local list before any callback, since a callback may reach
  // ForgetCollider or ForgetBody and change the maps.
  for (auto it = triggers_.begin(); it != triggers_.end();) {
    if (it->second.seen != step_) {
      triggerExits.emplace_back(it->first, it->second);
      it = triggers_.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<std::pair<Key, CollisionPair>> collisionExits;
  for (auto it = collisions_.begin(); it != collisions_.end();) {
    if (it->second.seen != step_) {
      collisionExits.emplace_back(it->first, std::move(it->second));
      it = collisions_.erase(it);
    } else {
      ++it;
    }
  }
  DeliverTriggerExits(triggerExits);
  DeliverCollisionExits(collisionExits);

  // A callback may end a pair (disabling a collider delivers its exits at once). Both
  // sides still hear the enter first; an exit due to the side not yet told waits
  // until it has heard the enter.
  for (const Key& key : triggerEnters) {
    // Searched afresh because an earlier callback may have ended the pair. Its entered flags were
    // still false then, so neither side heard an exit and neither hears an enter now.
    auto it = triggers_.find(key);
    if (it == triggers_.end()) continue;
    TriggerPair p = it->second;
    // Set before the first call, so an exit caused inside it is delivered or held and not dropped.
    // If a's enter ends the pair, a hears its exit at once, b then hears its enter, and the
    // pending exit follows.
    it->second.enteredA = it->second.enteredB = true;
    entering_ = Entering{key, true, false, true, false};
    Trigger(p.a, p.b, true);
    entering_.second = true;
    Trigger(p.b, p.a, true);
    bool pending = entering_.exitPending;
    entering_ = Entering{};
    if (pending) Trigger(p.b, p.a, false);
  }
  for (const Key& key : collisionEnters) {
    auto it = collisions_.find(key);
    if (it == collisions_.end()) continue;
    it->second.enteredA = it->second.enteredB = true;
    Collider* a = it->second.a;
    Collider* b = it->second.b;
    // Both views are built before the callbacks, as the first one may erase the entry that `it`
    // points to.
    Collision seenByA = SeenFrom(it->second, true);
    Collision seenByB = SeenFrom(it->second, false);
    entering_ = Entering{key, false, false, true, false};
    Contact(a, seenByA, true);
    entering_.second = true;
    Contact(b, seenByB, true);
    bool pending = entering_.exitPending;
    entering_ = Entering{};
    if (pending) {
      seenByB.contacts.clear();
      Contact(b, seenByB, false);
    }
  }
}

// The trigger flag is compared too, because both maps use the same key type. Once the second side
// is being told, nothing is held and an exit goes out from within its enter.
bool ContactTracker::HoldExitOfSecond(const Key& key, bool trigger) {
  if (!entering_.active || entering_.key != key || entering_.trigger != trigger) return false;
  if (entering_.second) return false;
  entering_.exitPending = true;
  return true;
}

void ContactTracker::DeliverTriggerExits(std::vector<std::pair<Key, TriggerPair>>& exits) {
  // The maps have no useful order, so exits are sorted by when their pairs formed: orders 7 and 3
  // are told as 3, then 7.
  std::sort(exits.begin(), exits.end(),
            [](const auto& x, const auto& y) { return x.second.order < y.second.order; });
  for (const auto& [key, p] : exits) {
    bool holdB = HoldExitOfSecond(key, true);
    if (p.enteredA) Trigger(p.a, p.b, false);
    if (p.enteredB && !holdB) Trigger(p.b, p.a, false);
  }
}

void ContactTracker::DeliverCollisionExits(std::vector<std::pair<Key, CollisionPair>>& exits) {
  std::sort(exits.begin(), exits.end(),
            [](const auto& x, const auto& y) { return x.second.order < y.second.order; });
  for (auto& [key, p] : exits) {
    bool holdB = HoldExitOfSecond(key, false);
    p.contacts.clear();
    if (p.enteredA) Contact(p.a, SeenFrom(p, true), false);
    if (p.enteredB && !holdB) Contact(p.b, SeenFrom(p, false), false);
  }
}

void ContactTracker::ForgetCollider(const Collider* c) {
  std::vector<std::pair<Key, TriggerPair>> triggerExits;
  for (auto it = triggers_.begin(); it != triggers_.end();) {
    if (it->second.a == c || it->second.b == c) {
      triggerExits.emplace_back(it->first, it->second);
      it = triggers_.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<std::pair<Key, CollisionPair>> collisionExits;
  for (auto it = collisions_.begin(); it != collisions_.end();) {
    const CollisionPair& p = it->second;
    // The key holds a collider only for a side without a body. For a body's side the collider is
    // matched through a and b, taken from the pair's first contact in the latest step that saw it.
    if (p.a == c || p.b == c || it->first.first == c || it->first.second == c) {
      collisionExits.emplace_back(it->first, std::move(it->second));
      it = collisions_.erase(it);
    } else {
      ++it;
    }
  }
  DeliverTriggerExits(triggerExits);
  DeliverCollisionExits(collisionExits);
}

// Only collision pairs are searched, since trigger pairs are keyed by colliders and never by a
// body.
void ContactTracker::ForgetBody(const Rigidbody* rb) {
  std::vector<std::pair<Key, CollisionPair>> collisionExits;
  for (auto it = collisions_.begin(); it != collisions_.end();) {
    if (it->first.first == rb || it->first.second == rb) {
      collisionExits.emplace_back(it->first, std::move(it->second));
      it = collisions_.erase(it);
    } else {
      ++it;
    }
  }
  DeliverCollisionExits(collisionExits);
}

}  // namespace hollow
