/*
 * Lets the player see and change the stored server address. Start copies the preference into the
 * field; SaveAddress checks the field's text, stores it and refreshes the status through
 * ShowWhere, which reads the preference back rather than the field.
 */
#include "lobby/ConnectionSettings.h"

#include "lobby/ServerConnection.h"
#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(ConnectionSettings) {
  t.Field("addressField", &ConnectionSettings::addressField)
      .Field("statusText", &ConnectionSettings::statusText);
  t.Operation("SaveAddress", &ConnectionSettings::SaveAddress);
}

void ConnectionSettings::Start() {
  if (InputField* field = addressField.get())
    field->SetTextWithoutNotify(world()->prefs().GetString(ServerConnection::kAddressKey, ""));
  ShowWhere();
}

void ConnectionSettings::ShowWhere() {
  Text* status = statusText.get();
  if (!status) return;
  std::string stored = world()->prefs().GetString(ServerConnection::kAddressKey, "");
  status->SetText(stored.empty() ? "Server: this machine" : "Server: " + stored);
}

void ConnectionSettings::SaveAddress() {
  std::string text = addressField ? addressField->text : std::string();
  // Empty text skips the parse and is stored as it is, which selects this machine.
  if (!text.empty()) {
    std::string error;
    if (!ServerConnection::ParseAddress(text, ServerConnection::kDefaultPort, error)) {
      // On a bad address the stored one stays unchanged.
      if (Text* status = statusText.get()) status->SetText("<color=red>" + error + "</color>");
      return;
    }
  }
  world()->prefs().SetString(ServerConnection::kAddressKey, text);
  ShowWhere();
}

}  // namespace hollow
