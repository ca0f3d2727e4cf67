#pragma once
// The name tag over a remote character: turns every frame so that the local
// player's camera reads it.

#include "platform/engine/Behaviour.h"
#include "platform/ui/Text.h"

namespace hollow {

class FloatingText : public Behaviour {
  HOLLOW_COMPONENT(FloatingText, Behaviour)

 public:
  Ref<Transform> maincam;  ///< the camera to face; unset until the local character assigns it
  Ref<Text> texts;         ///< shows the nickname

 protected:
  void Update() override;
};

}  // namespace hollow
