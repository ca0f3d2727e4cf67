/*
 * Runs a small state machine over the network client's callbacks: Hidden until a loss arrives,
 * Reconnecting while attempts run against a deadline, Offered once the player has to choose. The
 * callbacks and Update both lead into Attempt, which looks at the connection's present state and
 * takes one step: connect, then join the remembered room. Update also records the room name while
 * Hidden, so it is known when OnDisconnected comes. Stage changes go before calls that may raise
 * callbacks, because the handlers decide by the stage whether an event is theirs.
 */
#include "ui/LinkLossPanel.h"

#include "platform/engine/SceneManager.h"
#include "platform/net/NetClient.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(LinkLossPanel) {
  t.Field("window", &LinkLossPanel::window)
      .Field("causeText", &LinkLossPanel::causeText)
      .Field("statusText", &LinkLossPanel::statusText)
      .Field("retryButton", &LinkLossPanel::retryButton)
      .Field("menuButton", &LinkLossPanel::menuButton)
      .Operation("Retry", &LinkLossPanel::Retry)
      .Operation("Menu", &LinkLossPanel::Menu);
}

using net::DisconnectCause;

std::string LinkLossPanel::CauseWords(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::ConnectionLost:
      return "Timed out: the server stopped answering";
    case DisconnectCause::ServerShutdown:
      return "The server shut down";
    case DisconnectCause::CouldNotConnect:
      return "The server could not be reached";
    case DisconnectCause::GameVersionMismatch:
    case DisconnectCause::ProtocolVersionMismatch:
      return "Refused: the server runs another version of the game";
    case DisconnectCause::ServerFull:
      return "Refused: the server is full";
    case DisconnectCause::BadHello:
      return "Refused: the server would not take this nickname or version";
    case DisconnectCause::Replaced:
      return "Closed: you joined this room again from another game";
    case DisconnectCause::MalformedMessages:
    case DisconnectCause::MessageFlood:
    case DisconnectCause::HelloTimeout:
      // These causes have no everyday wording, so the technical name is kept in brackets for the
      // player to report.
      return std::string("Closed by the server (") + net::CauseName(cause) + ")";
    // Listed without words of their own, these two leave the switch and get the plain
    // "Disconnected" below.
    case DisconnectCause::None:
    case DisconnectCause::ClientRequest:
      break;
  }
  return "Disconnected";
}

// Refusals such as ServerFull count as a loss too, so OnDisconnected answers them with the window
// and an attempt to reconnect.
bool LinkLossPanel::IsLoss(DisconnectCause cause) {
  // Leaving on purpose is no loss; a first connection that fails is told on the
  // Play Online panel.
  return cause != DisconnectCause::None && cause != DisconnectCause::ClientRequest &&
         cause != DisconnectCause::CouldNotConnect;
}

bool LinkLossPanel::Handles(World& world, DisconnectCause cause) {
  LinkLossPanel* panel = instance.get();
  if (!panel || panel->world() != &world || !panel->isActiveAndEnabled()) return false;
  // Once the window is up, causes that IsLoss turns down are handled as well: a reconnect attempt
  // ending in CouldNotConnect must not send the player out of the scene. For a real loss the
  // answer is true both before and after OnDisconnected has run.
  return panel->stage_ != Stage::Hidden || IsLoss(cause);
}

net::NetClient& LinkLossPanel::client() {
  return net::NetClient::Of(*world());
}

void LinkLossPanel::Awake() {
  instance = this;
  Show(false, false);
}

void LinkLossPanel::Show(bool on, bool buttons) {
  if (Object* o = window.get()) o->SetActive(on);
  if (Object* o = retryButton.get()) o->SetActive(buttons);
  if (Object* o = menuButton.get()) o->SetActive(buttons);
}

void LinkLossPanel::SetCause(std::string text) {
  if (Text* t = causeText.get()) t->SetText(std::move(text));
}

void LinkLossPanel::SetStatus(std::string text) {
  if (Text* t = statusText.get()) t->SetText(std::move(text));
}

void LinkLossPanel::Update() {
  net::NetClient& c = client();
  // While a loss is being handled room_ is left alone, since rejoining needs the name. It is also
  // kept while Hidden and disconnected, and cleared only when connected outside a room.
  if (stage_ == Stage::Hidden) {
    // Remembered while in a room: at the disconnect the room copy is already gone.
    if (c.inRoom())
      room_ = c.room()->name;
    else if (c.isConnected())
      room_.clear();
    return;
  }
  if (stage_ != Stage::Reconnecting) return;
  const net::ConnectionState state = c.state();
  const bool stillOut =
      state == net::ConnectionState::Disconnected || state == net::ConnectionState::Connecting;
  // Only a link that is still down or connecting is cut off here; a connection that has got
  // further may finish its join after the deadline. Unscaled time runs on even when the pause menu
  // has set timeScale to 0.
  if (stillOut && world()->time().unscaledTime >= deadline_) {
    // Offered first, so the disconnect this raises is not taken for another failure.
    Offer();
    if (state == net::ConnectionState::Connecting) c.Disconnect();
    return;
  }
  // A failed attempt is repeated from here and not from inside the disconnect callback, which only
  // sets the flag.
  if (attemptDue_ && state == net::ConnectionState::Disconnected) {
    attemptDue_ = false;
    Attempt();
  }
}

void LinkLossPanel::Reconnect() {
  // Stage and deadline are set before Attempt, which may itself call Offer or Close; setting them
  // afterwards would overwrite that result. With 6 seconds allowed, a loss at 100 gives a deadline
  // of 106: a failure at 103 leads to another attempt, one at 106 to the offer.
  stage_ = Stage::Reconnecting;
  deadline_ = world()->time().unscaledTime + kReconnectSeconds;
  attemptDue_ = false;
  Show(true, false);
  SetStatus(kReconnecting);
  Attempt();
}

void LinkLossPanel::Attempt() {
  net::NetClient& c = client();
  switch (c.state()) {
    case net::ConnectionState::Disconnected:
      if (c.offlineMode() || !c.ConnectUsingSettings()) {
        SetCause("This game has no room service to connect to");
        Offer();
      }
      return;
    case net::ConnectionState::ConnectedToMaster:
    case net::ConnectionState::InLobby:
      // With no room to return to, reaching the room service is already the goal.
      if (room_.empty()) {
        log().Info("link: reconnected to the room service");
        Close();
        return;
      }
      // The answer comes later, through OnJoinedRoom or OnJoinRoomFailed.
      if (!c.JoinRoom(room_)) {
        SetCause("Could not ask to rejoin the room " + room_);
        Offer();
      }
      return;
    default:
      return;  // an attempt is under way
  }
}

void LinkLossPanel::Offer() {
  stage_ = Stage::Offered;
  attemptDue_ = false;
  Show(true, true);
  SetStatus(room_.empty() ? "Retry to connect again, or go back to the menu"
                          : "Retry to rejoin " + room_ + ", or go back to the menu");
  log().Info("link: offering Retry and Menu");
}

void LinkLossPanel::Close() {
  stage_ = Stage::Hidden;
  attemptDue_ = false;
  Show(false, false);
}

void LinkLossPanel::Retry() {
  // A repeated click finds the stage already changed and cannot start a second round or push the
  // deadline back.
  if (stage_ != Stage::Offered) return;
  log().Info("link: retry");
  Reconnect();
}

void LinkLossPanel::Menu() {
  log().Info("link: back to the menu, offline");
  // Hidden comes first, so a disconnect with the cause ClientRequest is passed over by
  // OnDisconnected instead of bringing the window back.
  Close();
  room_.clear();
  net::NetClient& c = client();
  if (c.state() != net::ConnectionState::Disconnected) c.Disconnect();
  // The link may have gone while the pause menu held game time still.
  world()->time().timeScale = 1;
  world()->scenes().LoadScene(session::kMenuSceneIndex);
}

void LinkLossPanel::OnDisconnected(DisconnectCause cause) {
  if (stage_ == Stage::Hidden) {
    if (!IsLoss(cause)) return;
    const std::string words = CauseWords(cause);
    log().Warning(std::string("link lost: ") + kTitle + " (" + words + ")");
    SetCause(words);
    // Taking the seat back would throw the other game out in turn.
    if (cause == DisconnectCause::Replaced)
      Offer();
    else
      Reconnect();
    return;
  }
  // The cause text is not touched for failed attempts, so the player keeps seeing why the link
  // first went.
  if (stage_ != Stage::Reconnecting) return;
  // A failed attempt: another one while there is time, else the offer.
  if (world()->time().unscaledTime < deadline_)
    attemptDue_ = true;
  else
    Offer();
}

void LinkLossPanel::OnConnectedToMaster() {
  // Second step of the way back: the connection is up, so Attempt now joins the room or, without
  // one, closes the window.
  if (stage_ == Stage::Reconnecting) Attempt();
}

void LinkLossPanel::OnJoinedRoom() {
  if (stage_ != Stage::Reconnecting) return;
  log().Info("link: rejoined the room " + room_);
  Close();
  // Back in the match's own scene: it starts again as a joiner's, from the room as it is.
  const net::RoomInfo* r = client().room();
  SceneManager& scenes = world()->scenes();
  // The scene is reloaded only if the room names one and it is the scene now running; otherwise
  // the current scene stays.
  if (r && r->scene == scenes.activeSceneIndex() && r->scene != net::kNoScene)
    scenes.LoadScene(r->scene);
}

void LinkLossPanel::OnJoinRoomFailed(net::ErrorCode code, const std::string& message) {
  (void)code;
  if (stage_ != Stage::Reconnecting) return;
  SetCause("Could not rejoin the room " + room_ + ": " + message);
  // A refused join is not repeated on its own, even with time left. If the connection is still up,
  // Retry goes straight to joining again.
  Offer();
}

}  // namespace hollow
