#pragma once
// Pausing with the pause key (Escape) and resuming by button; the player list key
// (Tab) opens and closes the player list.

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
