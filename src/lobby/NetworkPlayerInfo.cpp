/*
 * Fills one row of the room's player list and keeps its ready state and portrait in step with the
 * player's shared properties. Inıtıalize copies the player record, reads the skin and ready
 * properties, and draws both. A press on the local row only publishes the new value through
 * ToggleReady. The label follows when NetworkServer::OnPlayerPropertiesUpdate sets isReady and
 * calls SetPlayerReady.
 */
#include "lobby/NetworkPlayerInfo.h"

#include "lobby/NetworkServer.h"
#include "platform/net/NetClient.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(NetworkPlayerInfo) {
  t.Field("playerName", &NetworkPlayerInfo::playerName)
      .Field("isReadyText", &NetworkPlayerInfo::isReadyText)
      .Field("readyButton", &NetworkPlayerInfo::readyButton)
      .Field("isReady", &NetworkPlayerInfo::isReady)
      .Field("image", &NetworkPlayerInfo::image)
      .Field("Data", &NetworkPlayerInfo::Data)
      .Field("skinID", &NetworkPlayerInfo::skinID);
  t.Operation("SetPlayerReady", &NetworkPlayerInfo::SetPlayerReady)
      .Operation("SetPlayerImage", &NetworkPlayerInfo::SetPlayerImage);
}

namespace keys = session::keys;

void NetworkPlayerInfo::Inıtıalize(const net::PlayerRecord& p, NetworkServer* server) {
  player = p;
  sv = Ref<NetworkServer>(server);
  // A client that never named itself still gets a row the others can tell apart.
  if (Text* label = playerName.get())
    label->SetText(p.nickname.empty()
                       ? std::string(NetworkServer::kUnnamedPlayer) + " " + std::to_string(p.actor)
                       : p.nickname);
  int32_t skin = session::ReadProperty<int32_t>(p.properties, keys::PlayerSkin).value_or(0);
  net::NetClient& client = net::NetClient::Of(*world());
  auto ready = session::ReadProperty<bool>(p.properties, keys::isReady);
  bool local = p.actor == client.localActor();
  if (Button* button = readyButton.get()) button->interactable = local;
  if (local) {
    // With no stored value the local row keeps the isReady it already has, false on a new entry.
    if (ready) isReady = *ready;
    // The listener is added once per entry: with two, a single click would flip isReady twice and
    // change nothing.
    if (Button* button = readyButton.get(); button && !readyListener_)
      readyListener_ = button->onClick.AddListener([this] { ToggleReady(); });
  } else if (ready) {
    isReady = *ready;
  } else {
    // A remote player without the property is shown as not ready, and false is written for that
    // actor.
    isReady = false;
    PropertyTable table;
    table[std::string(keys::isReady)] = Value(false);
    client.SetPlayerProperties(p.actor, std::move(table));
  }
  SetPlayerReady();
  SetPlayerImage(skin);
}

void NetworkPlayerInfo::ToggleReady() {
  isReady = !isReady;
  session::SetLocalPlayerProperty(net::NetClient::Of(*world()), keys::isReady, Value(isReady));
}

void NetworkPlayerInfo::SetPlayerReady() {
  if (Text* label = isReadyText.get()) label->SetText(isReady ? kReady : kNotReady);
}

void NetworkPlayerInfo::SetPlayerImage(int32_t id) {
  skinID = id;
  // An ID missing from the catalogue gives null and clears the portrait, though skinID still
  // records it.
  const PlayerSkin* skin = PlayerSkinData::Of(*world(), Data).Find(id);
  if (Image* picture = image.get()) picture->sprite = skin ? skin->portrait : std::string();
}

}  // namespace hollow
