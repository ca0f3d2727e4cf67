#pragma once
// Pausing with the Escape key and resuming by button.

#include "platform/engine/Behaviour.h"

namespace hollow {

class GamePauseMenu : public Behaviour {
  HOLLOW_COMPONENT(GamePauseMenu, Behaviour)

 public:
  ObjectRef pauseMenuUi;  // the pause panel

  /// Bound to the pause panel's resume button.
  void ResumeGame();

 protected:
  void Update() override;
};

}  // namespace hollow
