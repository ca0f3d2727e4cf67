#pragma once
// Which colliders touch, step by step, and the enter and exit callbacks that follow
// from it. Trigger pairs are kept per pair of colliders; collision pairs per pair of
// bodies (a compound counts once) or static colliders. Each side hears an exit only
// after it heard the enter. Only the physics folder's own sources include this.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/physics/Collision.h"

class btCollisionDispatcher;

namespace hollow {

class Collider;
class Rigidbody;

class ContactTracker {
 public:
  /// Reads the touching pairs from the dispatcher's manifolds after a step and
  /// delivers what changed: exits first, then enters, each in the order pairs formed.
  void AfterStep(btCollisionDispatcher& dispatcher, const uint32_t* ignoreMatrix);
  /// Delivers at once the exits of every pair the collider is part of, and forgets them.
  void ForgetCollider(const Collider* c);
  /// The same for every collision pair of the body.
  void ForgetBody(const Rigidbody* rb);

 private:
  using Key = std::pair<const void*, const void*>;
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  struct TriggerPair {
    Collider* a = nullptr;
    Collider* b = nullptr;
    uint64_t order = 0;
    uint64_t seen = 0;
    bool enteredA = false, enteredB = false;
  };
  struct CollisionPair {
    Collider* a = nullptr;  // the colliders of the first contact, side by side with the key
    Collider* b = nullptr;
    Rigidbody* bodyA = nullptr;
    Rigidbody* bodyB = nullptr;
    uint64_t order = 0;
    uint64_t seen = 0;
    bool enteredA = false, enteredB = false;
    std::vector<ContactPoint> contacts;  // seen from a
    Vec3 relativeVelocity{0};            // b's minus a's
  };

  /// While a pair's enters are delivered: true (and noted) when its second side has
  /// not heard the enter yet, so its exit must wait.
  bool HoldExitOfSecond(const Key& key, bool trigger);
  void DeliverTriggerExits(std::vector<std::pair<Key, TriggerPair>>& exits);
  void DeliverCollisionExits(std::vector<std::pair<Key, CollisionPair>>& exits);
  static void Trigger(Collider* self, Collider* other, bool enter);
  static void Contact(Collider* self, const Collision& collision, bool enter);
  static Collision SeenFrom(const CollisionPair& p, bool fromA);

  std::unordered_map<Key, TriggerPair, KeyHash> triggers_;
  std::unordered_map<Key, CollisionPair, KeyHash> collisions_;
  struct Entering {
    Key key{};
    bool trigger = false;
    bool second = false;  // the second side is being told
    bool active = false;
    bool exitPending = false;
  };
  Entering entering_;
  uint64_t step_ = 0;
  uint64_t order_ = 0;
};

}  // namespace hollow
