#pragma once
// Moves its object on an ellipse around a centre point.

#include "platform/engine/Behaviour.h"

namespace hollow {

class Orbit : public Behaviour {
  HOLLOW_COMPONENT(Orbit, Behaviour)

 public:
  float xSpread = 1;  ///< half-axis along x
  float zSpread = 1;  ///< half-axis along z
  float yOffset = 0;  ///< height above the centre
  Ref<Transform> centerPoint;
  float rotSpeed = 1;  ///< radians per second
  bool rotateClockwise = false;
  float timer = 0;  ///< current angle, radians

 protected:
  void Update() override;
};

}  // namespace hollow
