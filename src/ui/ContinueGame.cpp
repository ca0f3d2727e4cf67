/*
 * Sets the start button's interactable state from a stored flag, read once in Start; HiddenButton
 * stores the flag but leaves the button as it is.
 */
#include "ui/ContinueGame.h"

#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(ContinueGame) {
  t.Field("startButton", &ContinueGame::startButton);
  t.Operation("HiddenButton", &ContinueGame::HiddenButton);
}

void ContinueGame::Start() {
  if (Button* button = startButton.get())
    button->interactable = world()->prefs().GetInt(kStartButton, 0) != 0;
}

void ContinueGame::HiddenButton() {
  world()->prefs().SetInt(kStartButton, 1);
  world()->prefs().Save();
}

}  // namespace hollow
