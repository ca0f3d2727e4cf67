#include "player/NameDisplay.h"

#include "session/Actions.h"

namespace hollow {

namespace {
constexpr const char* kPlayerName = "PlayerName";
}

HOLLOW_TYPE(NameDisplay) {
  t.Field("nameText", &NameDisplay::nameText)
      .Operation("SetText", &NameDisplay::SetText)
      .Operation("ChangeName", &NameDisplay::ChangeName);
}

// Subscribed once, at creation: a label that was hidden and shown again stays
// unsubscribed until the menu is built again.
void NameDisplay::Awake() {
  Actions::onNameChange.Subscribe(this, &NameDisplay::ChangeName);
}

void NameDisplay::Start() {
  SetText();
}

void NameDisplay::OnDisable() {
  Actions::onNameChange.Unsubscribe(this, &NameDisplay::ChangeName);
}

void NameDisplay::OnDestroy() {
  Actions::onNameChange.Unsubscribe(this, &NameDisplay::ChangeName);
}

void NameDisplay::SetText() {
  Text* text = nameText.get();
  if (!text) return;
  Prefs& prefs = world()->prefs();
  text->SetText(prefs.HasKey(kPlayerName) ? prefs.GetString(kPlayerName) : kNoName);
}

void NameDisplay::ChangeName() {
  if (Text* text = nameText.get()) text->SetText(world()->prefs().GetString(kPlayerName));
}

}  // namespace hollow
