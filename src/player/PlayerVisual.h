#pragma once
// The appearance of a player character. The character template has no body of its
// own: on the owner's client this component spawns the body of the player's skin
// (template "Skins/" + its name) and tells every client, later joiners included
// ("SetSkin", buffered), to mount it and use the skin's rig. The body's ragdoll
// parts stay still while it lives. At a death the owner announces it once
// ("DeadRPC"), and on every client the body turns into a ragdoll, stays as a corpse
// of the day and, 3 s later, raises onDeathAction and freezes; 1 s after that the
// owner removes the character.
//
// Per character: without a body -> body mounted everywhere -> alive (ragdoll off) ->
// dead (ragdoll on) -> corpse detached, frozen after 3 s -> character destroyed.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/net/NetView.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "player/Hand.h"
#include "player/PlayerSkinData.h"
#include "player/SkinObject.h"

namespace hollow {

class PlayerController;

class PlayerVisual : public Behaviour {
  HOLLOW_COMPONENT(PlayerVisual, Behaviour)

 public:
  static constexpr float kCorpseSeconds = 3;          ///< from "DeadRPC" to onDeathAction
  static constexpr float kRemoveSeconds = 1;          ///< from onDeathAction to the removal
  static constexpr int32_t kRagdollLayer = 9;         ///< the skin bodies' ragdoll parts
  static constexpr int32_t kDeadCharacterLayer = 10;  ///< a dead character's capsule

  Ref<Animator> animator;  ///< full-body controller; its object holds the body at child 0
  /// The skin catalogue, by its file in the content folder.
  std::string data = PlayerSkinData::kDefaultFile;
  Ref<net::NetView> PV;
  Ref<hollow::Hand> hand;
  std::vector<Ref<CharacterJoint>> _allJoints;
  std::vector<Ref<Rigidbody>> _allRigidbodyParts;
  std::vector<Ref<Collider>> _allCollider;
  Ref<PlayerController> _controller;
  Ref<SkinObject> mineSkinObject;  ///< on the owner's client, the body it spawned
  Ref<Camera> _camera;             ///< the character's first-person camera

 private:
  bool isDead = false;

 public:
  /// Owner: spawns the skin body of the player's "PlayerSkin" and announces it.
  void Visual();
  /// The first catalogue entry with ID `ıd`; nullptr when there is none.
  const PlayerSkin* GetSkin(int32_t ıd);
  /// Remote call from the owner: mounts the skin body with view id `ıd`, using the rig
  /// of skin `playerID`. A view that is not a skin body of the same player is refused.
  void SetSkin(int32_t ıd, int32_t playerID);
  /// Puts the camera-exception parts of the owner's own body on `_layer`.
  void SetCameraExaptionLayer(int32_t _layer);
  /// The owner's death of kind `state` (1 caught, 0 dead zone); once, owner only.
  void DeadCall(int32_t state);
  /// `Dead` of the controller with `states`.
  void HandlePlayerDeath(int32_t states);
  /// Remote call from the owner: ragdoll and the body routine.
  void DeadRPC();
  /// The body routine.
  Routine Ragdoll();
  /// Colliders and joint collisions on and bodies simulated (true), or all off and
  /// the bodies kinematic.
  void SetRagdollState(bool state);
  void RemoveCharacterComponents();
  void RemoveAllCharacterJoints();
  void RemoveAllRigidbodies();
  void RemoveAllColliders();

  bool dead() const { return isDead; }
  /// The skin body mounted on this character; nullptr before "SetSkin" and once the
  /// corpse is detached.
  SkinObject* mountedBody() const;

 protected:
  void Start() override;
};

}  // namespace hollow
