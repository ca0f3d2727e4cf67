#pragma once
// A button: clicking it while interactable raises `onClick`.

#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"

namespace hollow {

class Button : public Behaviour {
  HOLLOW_COMPONENT(Button, Behaviour)

 public:
  bool interactable = true;
  SceneEvent onClick;

  /// A click from the pointer, a touch or a script: raises onClick when the button is
  /// interactable and active; false otherwise.
  bool Click();
};

}  // namespace hollow
