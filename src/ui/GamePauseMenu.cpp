/*
 * Escape stops game time and shows the cursor and the pause panel; ResumeGame starts time again
 * and hides both. Pressing Escape while paused only sets the paused state again.
 */
#include "ui/GamePauseMenu.h"

#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(GamePauseMenu) {
  t.Field("pauseMenuUi", &GamePauseMenu::pauseMenuUi);
  t.Operation("ResumeGame", &GamePauseMenu::ResumeGame);
}

void GamePauseMenu::Update() {
  if (!world()->input().GetKeyDown(KeyCode::Escape)) return;
  world()->time().timeScale = 0;
  world()->input().cursor = {true, false};
  if (Object* panel = pauseMenuUi.get()) panel->SetActive(true);
}

void GamePauseMenu::ResumeGame() {
  world()->time().timeScale = 1;
  world()->input().cursor.visible = false;
  if (Object* panel = pauseMenuUi.get()) panel->SetActive(false);
}

}  // namespace hollow
