/*
 * Start puts the stored name in the field and lets it gate the continue button and its hint.
 * Saving copies the field's text to the World's state and to the stored settings, then raises
 * onNameChange.
 */
#include "lobby/PlayerNameInput.h"

#include "session/Actions.h"

namespace hollow {

HOLLOW_TYPE(PlayerNameInput) {
  t.Field("nameInputField", &PlayerNameInput::nameInputField)
      .Field("continueButton", &PlayerNameInput::continueButton)
      .Field("hintText", &PlayerNameInput::hintText);
  t.Operation("SetUpInputField", &PlayerNameInput::SetUpInputField)
      .Operation("SetPlayerName", &PlayerNameInput::SetPlayerName)
      .Operation("SavePlayerName", &PlayerNameInput::SavePlayerName);
}

namespace {
struct SavedName {
  std::string value;
};
}  // namespace

// Reads the World's state, not the settings, so it stays empty until SavePlayerName runs, even
// when SetUpInputField has found a stored name.
const std::string& PlayerNameInput::DisplayName() {
  return detail::CurrentWorldOrDie()->state<SavedName>().value;
}

void PlayerNameInput::Start() {
  SetUpInputField();
}

void PlayerNameInput::SetUpInputField() {
  std::string name = world()->prefs().GetString(kPlayerNameKey, "");
  if (InputField* field = nameInputField.get()) field->SetText(name);
  SetPlayerName(name);
}

void PlayerNameInput::SetPlayerName(std::string name) {
  if (Button* button = continueButton.get()) button->interactable = !name.empty();
  if (Text* hint = hintText.get()) hint->SetText(name.empty() ? kNameNeeded : "");
}

void PlayerNameInput::SavePlayerName() {
  std::string name = nameInputField ? nameInputField->text : std::string();
  // Both copies are written before the event, so a listener that calls DisplayName gets the new
  // name.
  world()->state<SavedName>().value = name;
  world()->prefs().SetString(kPlayerNameKey, name);
  Actions::onNameChange.Invoke();
}

}  // namespace hollow
