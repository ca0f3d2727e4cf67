#pragma once
// The standard transform synchroniser: the owner sends its object's position and
// rotation (and scale, if asked); the others glide there over one serialization
// interval, or jump when it is the first state or too far away.

#include "platform/engine/Behaviour.h"
#include "platform/net/NetStream.h"

namespace hollow::net {

class TransformView : public Behaviour, public NetObserved {
  HOLLOW_COMPONENT(TransformView, Behaviour)

 public:
  bool syncPosition = true;
  bool syncRotation = true;
  bool syncScale = false;
  float teleportDistance = 5;  ///< metres: a farther state is jumped to

  void OnSerializeView(NetStream& stream) override;

 protected:
  void Update() override;

 private:
  bool received_ = false;
  Vec3 position_{0};
  Quat rotation_ = math::Identity();
  Vec3 scale_{1};
  float distance_ = 0;  // from where the last state found us, for the glide speed
  float angle_ = 0;
};

}  // namespace hollow::net
