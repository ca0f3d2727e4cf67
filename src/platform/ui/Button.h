#pragma once
// A button: clicking it while interactable raises `onClick`.

#include "platform/engine/SceneEvent.h"
#include "platform/ui/Selectable.h"

namespace hollow {

class Button : public Selectable {
  HOLLOW_COMPONENT(Button, Selectable)

 public:
  SceneEvent onClick;

  /// A click from the pointer, a touch or a script: raises onClick when the button is
  /// interactable and active; false otherwise.
  bool Click();

  void OnPointer(PointerEvent kind, const PointerEventData& data) override;
};

}  // namespace hollow
