#pragma once
// The root of every skin body template ("Skins/" + the skin's name): what the
// character needs from the body it wears. The body is spawned over the network by
// its player and mounted on the character on every client (PlayerVisual).

#include <cstdint>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/net/NetView.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace hollow {

class SkinObject : public Component {
  HOLLOW_COMPONENT(SkinObject, Component)

 public:
  int32_t _skin = 0;  ///< the ID of the body's catalogue entry; not read
  /// Parts a camera inside this body's head must not draw (head, hair, hat): on the
  /// camera layer (13) while such a camera is in use.
  std::vector<ObjectRef> cameraExaption;
  ObjectRef Holder;  ///< the hand bone carried items hang from; has a NetView of its own
  Ref<net::NetView> PV;
  std::vector<Ref<CharacterJoint>> allJoints;  ///< the ragdoll's
  std::vector<Ref<Rigidbody>> allRigidbodyParts;
  std::vector<Ref<Collider>> allColliders;
};

}  // namespace hollow
