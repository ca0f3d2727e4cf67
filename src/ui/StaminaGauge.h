#pragma once
// The stamina bar of a desktop player. The character fills the bar inside the phone's
// RUN button, which stays hidden until a touch is seen; this bar shows what that one
// shows, and only while the phone's controls are hidden, so one bar is on screen.

#include "platform/engine/Behaviour.h"
#include "platform/ui/Image.h"
#include "ui/TouchControls.h"

namespace hollow {

class StaminaGauge : public Behaviour {
  HOLLOW_COMPONENT(StaminaGauge, Behaviour)

 public:
  Ref<Image> source;         ///< the bar the character fills (inside the RUN button)
  ObjectRef gauge;           ///< this bar's frame, shown while `touch` hides its controls
  Ref<Image> bar;            ///< this bar, inside `gauge`
  Ref<TouchControls> touch;  ///< the phone's controls

 protected:
  void LateUpdate() override;
};

}  // namespace hollow
