#pragma once
// The on-screen controls of a touch screen (the stick, the RUN, CROUCH and USE
// buttons, the look area): hidden until the World has seen a touch, shown from then
// on, so a desktop player sees the game and not a phone's controls. Hidden, they are
// neither drawn nor hit by the pointer, but they stay active: the movement keys
// still feed the stick and scripted fingers (bots, tests) still work them. Each
// control carries its own Canvas, which this switches.

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/ui/Canvas.h"

namespace hollow {

class TouchControls : public Behaviour {
  HOLLOW_COMPONENT(TouchControls, Behaviour)

 public:
  std::vector<Ref<Canvas>> controls;  ///< one per control, on the control's own object

  /// True while the controls are shown.
  bool shown() const { return shown_; }

  /// Shows the controls once the World has seen a touch; at the start of every frame.
  void Refresh();

 protected:
  void Awake() override;
  void Start() override;

 private:
  void Show(bool show);
  bool shown_ = true;
  bool started_ = false;
};

}  // namespace hollow
