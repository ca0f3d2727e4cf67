#include "ui/GamePauseMenu.h"

#include "platform/engine/World.h"
#include "ui/GameInput.h"
#include "ui/UIevent.h"

namespace hollow {

HOLLOW_TYPE(GamePauseMenu) {
  t.Field("pauseMenuUi", &GamePauseMenu::pauseMenuUi);
  t.Operation("ResumeGame", &GamePauseMenu::ResumeGame);
}

void GamePauseMenu::Update() {
  Object* panel = pauseMenuUi.get();
  const bool paused = panel && panel->activeSelf();
  if (!paused && GameInput::Pressed("Players"))
    if (UIevent* screen = UIevent::instance) screen->Active();
  if (!GameInput::Pressed("Pause")) return;
  world()->time().timeScale = 0;
  world()->input().cursor = {true, false};
  if (panel) panel->SetActive(true);
}

void GamePauseMenu::ResumeGame() {
  world()->time().timeScale = 1;
  // The player's look takes the pointer again if it is playing; a spectator keeps it.
  if (Object* panel = pauseMenuUi.get()) panel->SetActive(false);
}

}  // namespace hollow
