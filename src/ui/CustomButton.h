#pragma once
// A button that selects on the first press and acts on the second: a press on
// another button of its group moves the selection there (OnHover); a press on the
// selected one runs OnClick. The animation flag "Normal" marks the selected button.

#include "platform/anim/Animator.h"
#include "platform/engine/SceneEvent.h"
#include "platform/ui/PointerHandler.h"
#include "ui/ButtonSystem.h"

namespace hollow {

class CustomButton : public PointerHandler {
  HOLLOW_COMPONENT(CustomButton, PointerHandler)

 public:
  bool Interact = true;  ///< reacts to presses
  SceneEvent OnClick;
  SceneEvent OnHover;
  Ref<Animator> animator;
  Ref<ButtonSystem> system;

  /// One press, from the pointer or a script.
  void Press();

  bool Handles(PointerEvent kind) const override { return kind == PointerEvent::Down; }
  void OnPointer(PointerEvent kind, const PointerEventData& data) override;

 protected:
  void OnEnable() override;
};

}  // namespace hollow
