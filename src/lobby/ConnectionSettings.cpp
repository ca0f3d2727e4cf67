/*
 * Keeps one status line in step with the connection: Start and a successful save show the target,
 * Update announces an attempt, and OnDisconnected gives the reason it ended. The address passes
 * between the input field and the stored preferences, and SaveAddress checks it before storing.
 */
#include "lobby/ConnectionSettings.h"

#include "lobby/ServerConnection.h"
#include "platform/engine/World.h"
#include "platform/net/NetClient.h"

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

void ConnectionSettings::SetStatus(std::string text) {
  if (Text* status = statusText.get()) status->SetText(std::move(text));
}

void ConnectionSettings::ShowWhere() {
  SetStatus("Server: " + ServerConnection::Where(*world()));
}

void ConnectionSettings::Update() {
  const bool connecting = net::NetClient::Of(*world()).state() == net::ConnectionState::Connecting;
  // Writes only on the frame the state turns to Connecting, so the text is not set again on each
  // frame of the attempt.
  if (connecting && !connecting_)
    SetStatus("Connecting to " + ServerConnection::Where(*world()) + "...");
  connecting_ = connecting;
}

std::string ConnectionSettings::DisconnectText(net::DisconnectCause cause,
                                               const std::string& where) {
  using net::DisconnectCause;
  std::string why;
  // An end without a failure returns the plain target line; the other causes fall through to the
  // red wrapping at the end.
  switch (cause) {
    case DisconnectCause::None:
    case DisconnectCause::ClientRequest:
      return "Server: " + where;
    case DisconnectCause::CouldNotConnect:
      why = "Could not reach the server at " + where;
      break;
    case DisconnectCause::ConnectionLost:
      why = "Lost the connection to " + where;
      break;
    case DisconnectCause::ServerShutdown:
      why = "The server at " + where + " shut down";
      break;
    case DisconnectCause::GameVersionMismatch:
    case DisconnectCause::ProtocolVersionMismatch:
      why = "The server at " + where + " runs another version of the game";
      break;
    case DisconnectCause::ServerFull:
      why = "The server at " + where + " is full";
      break;
    default:
      why = std::string("The server at ") + where + " closed the connection (" +
            net::CauseName(cause) + ")";
      break;
  }
  return "<color=red>" + why + "</color>";
}

void ConnectionSettings::OnDisconnected(net::DisconnectCause cause) {
  // Cleared here so that a retry begun before the next Update still counts as a new attempt and is
  // announced.
  connecting_ = false;
  SetStatus(DisconnectText(cause, ServerConnection::Where(*world())));
}

void ConnectionSettings::SaveAddress() {
  std::string text = addressField ? addressField->text : std::string();
  if (!text.empty()) {
    std::string error;
    if (!ServerConnection::ParseAddress(text, ServerConnection::kDefaultPort, error)) {
      SetStatus("<color=red>" + error + "</color>");
      // A rejected address leaves the stored one unchanged and the field's text in place for
      // correcting.
      return;
    }
  }
  // The text is stored as typed; the parse above serves only as a check. Empty text skips it and
  // is stored too.
  world()->prefs().SetString(ServerConnection::kAddressKey, text);
  ShowWhere();
}

}  // namespace hollow
