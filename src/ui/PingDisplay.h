#pragma once
// Shows the network latency; blank in offline play, where there is no server to measure.

#include "platform/engine/Behaviour.h"
#include "platform/ui/Text.h"

namespace hollow {

class PingDisplay : public Behaviour {
  HOLLOW_COMPONENT(PingDisplay, Behaviour)

 public:
  Ref<Text> pingText;

 protected:
  void Update() override;
};

}  // namespace hollow
