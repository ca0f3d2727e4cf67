/*
 * Keeps a coin label in step with the stored balance. Awake subscribes UpdateText to
 * `onMoneyChange`, and each raise makes it read the settings afresh, so whoever changes the coins
 * must store them before raising the event.
 */
#include "economy/MoneyDisplay.h"

#include <string>

#include "economy/MoneyManager.h"
#include "platform/engine/World.h"
#include "session/Actions.h"

namespace hollow {

HOLLOW_TYPE(MoneyDisplay) {
  t.Field("displayText", &MoneyDisplay::displayText);
  t.Operation("UpdateText", &MoneyDisplay::UpdateText);
}

void MoneyDisplay::Awake() {
  Actions::onMoneyChange.Subscribe(this, &MoneyDisplay::UpdateText);
}

void MoneyDisplay::OnDestroy() {
  // Without this the event would keep a subscriber that is gone.
  Actions::onMoneyChange.Unsubscribe(this, &MoneyDisplay::UpdateText);
}

void MoneyDisplay::UpdateText() {
  Text* label = displayText.get();
  if (!label) {
    world()->log().Warning("MoneyDisplay on " + object()->name() +
                           ": no displayText to show the coins");
    return;
  }
  label->SetText(std::to_string(world()->prefs().GetInt(MoneyManager::kMoneyKey, 0)));
}

}  // namespace hollow
