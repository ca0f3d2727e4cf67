#pragma once
// The root of every skin body template ("Skins/" + the skin's name): what the
// character needs from the body it wears. The body is spawned over the network by
// its player and mounted on the character on every client (PlayerVisual). A client
// that joins after a death is still handed that player's body by the room, but no
// character wears it any more: a body nobody wears soon after it appears is hidden.

#include <cstdint>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Routine.h"
#include "platform/net/NetView.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace hollow {

class SkinObject : public Behaviour {
  HOLLOW_COMPONENT(SkinObject, Behaviour)

 public:
  static constexpr float kWearSeconds = 2;  ///< an unworn body is hidden after this

  int32_t _skin = 0;  ///< the ID of the body's catalogue entry; not read
  /// Parts a camera inside this body's head must not draw (head, hair, hat): on the
  /// camera layer (13) while such a camera is in use.
  std::vector<ObjectRef> cameraExaption;
  ObjectRef Holder;  ///< the hand bone carried items hang from; has a NetView of its own
  Ref<net::NetView> PV;
  std::vector<Ref<CharacterJoint>> allJoints;  ///< the ragdoll's
  std::vector<Ref<Rigidbody>> allRigidbodyParts;
  std::vector<Ref<Collider>> allColliders;

  /// A character wears this body (it stays shown, also as a corpse).
  void Wear() { worn_ = true; }
  bool worn() const { return worn_; }

 protected:
  void Start() override;

 private:
  Routine HideUnlessWorn();
  bool worn_ = false;
};

}  // namespace hollow
