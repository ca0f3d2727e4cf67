#pragma once
// A trigger volume that runs a scene event when a collider of chosen layers enters
// it, every time or only the first time. What it runs stays on this client.

#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"

namespace hollow {

class CallEvents : public Behaviour {
  HOLLOW_COMPONENT(CallEvents, Behaviour)

 public:
  int32_t triggerMask = 0;  ///< layers that fire it, one bit a layer
  SceneEvent onTriggerEnter;
  bool Callonce = false;  ///< fire only once

 private:
  bool _Callonce = false;  // has fired once

 public:
  void OnTriggerEnter(Collider* other) override;
  bool fired() const { return _Callonce; }
};

}  // namespace hollow
