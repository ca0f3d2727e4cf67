#pragma once
// The standard rigid-body synchroniser: the owner sends its body's position,
// rotation and velocities; the others take the velocities and correct their copy's
// placement, so that a thrown or falling object moves alike everywhere.

#include "platform/engine/Behaviour.h"
#include "platform/net/NetStream.h"

namespace hollow {

class RigidbodyView : public Behaviour, public net::NetObserved {
  HOLLOW_COMPONENT(RigidbodyView, Behaviour)

 public:
  bool syncVelocity = true;
  bool syncAngularVelocity = true;
  float teleportDistance = 3;  ///< metres: a copy farther off is put in place at once

  void OnSerializeView(net::NetStream& stream) override;
};

}  // namespace hollow
