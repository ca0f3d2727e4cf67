#pragma once
// A keyboard mover for an object pushed around with the bound movement keys (a menu
// prop, a test dummy): each held key moves it along its own axes.

#include "platform/engine/Behaviour.h"

namespace hollow {

class PlayerMove : public Behaviour {
  HOLLOW_COMPONENT(PlayerMove, Behaviour)

 public:
  float X = 0;            ///< not read
  float Y = 0;            ///< not read
  float Sensitivity = 0;  ///< not read
  float speed = 20;       ///< units per second

 protected:
  void Update() override;
};

}  // namespace hollow
