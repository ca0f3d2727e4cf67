#pragma once
// The character's side of a death: the owner announces it once ("DeadRPC"), and on
// every client the body turns into a ragdoll, stays as a corpse of the day and, 3 s
// later, raises onDeathAction; 1 s after that the owner removes the character.

#include <cstdint>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/net/NetView.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "player/Hand.h"

namespace hollow {

class PlayerController;

class PlayerVisual : public Behaviour {
  HOLLOW_COMPONENT(PlayerVisual, Behaviour)

 public:
  static constexpr float kCorpseSeconds = 3;  ///< from "DeadRPC" to onDeathAction
  static constexpr float kRemoveSeconds = 1;  ///< from onDeathAction to the removal

  Ref<Animator> animator;  ///< full-body controller; its object holds the body at child 0
  Ref<net::NetView> PV;
  Ref<hollow::Hand> hand;
  std::vector<Ref<CharacterJoint>> _allJoints;
  std::vector<Ref<Rigidbody>> _allRigidbodyParts;
  std::vector<Ref<Collider>> _allCollider;
  Ref<PlayerController> _controller;
  Ref<Camera> _camera;  ///< the character's first-person camera

 private:
  bool isDead = false;

 public:
  /// The owner's death of kind `state` (1 caught, 0 dead zone); once, owner only.
  void DeadCall(int32_t state);
  /// `Dead` of the controller with `states`.
  void HandlePlayerDeath(int32_t states);
  /// Remote call from the owner: ragdoll and the body routine.
  void DeadRPC();
  /// The body routine.
  Routine Ragdoll();
  /// Colliders on and bodies simulated (true), or colliders off and bodies kinematic.
  void SetRagdollState(bool state);
  void RemoveCharacterComponents();
  void RemoveAllCharacterJoints();
  void RemoveAllRigidbodies();
  void RemoveAllColliders();

  bool dead() const { return isDead; }
};

}  // namespace hollow
