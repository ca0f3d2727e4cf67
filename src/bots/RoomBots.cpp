/*
 * Offers the host a button that adds a bot, using one test, CanAddBot, both to show the button and
 * to check the press.
 */
#include "bots/RoomBots.h"

#include "bots/BotHost.h"
#include "platform/net/NetClient.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(RoomBots) {
  t.Field("addBotButton", &RoomBots::addBotButton).Field("roomPassword", &RoomBots::roomPassword);
  t.Operation("AddBot", &RoomBots::AddBot);
}

bool RoomBots::CanAddBot() const {
  net::NetClient& client = net::NetClient::Of(*world());
  const net::RoomInfo* room = client.room();
  if (!client.inRoom() || !room || !client.isMasterClient()) return false;
  // Bots still joining hold their seats: 2 players and 1 pending in a room of 4 leave one free,
  // and one more pending bot hides the button.
  int seated = static_cast<int>(client.players().size()) + BotHost::Of(*world()).pending();
  return seated < room->maxPlayers;
}

void RoomBots::AddBot() {
  if (!CanAddBot()) {
    log().Warning(describe() + ": only the host adds bots, and only to a free seat");
    return;
  }
  // Only a locked room needs the password, which only the host who made it typed.
  auto marker =
      session::ReadRoomProperty<std::string>(net::NetClient::Of(*world()), session::keys::password);
  InputField* field = roomPassword.get();
  // A non-empty password property marks the room as locked; otherwise, or without a field, the bot
  // joins with an empty password.
  std::string password = marker && !marker->empty() && field ? field->text : std::string();
  std::string error;
  if (!BotHost::Of(*world()).AddBot(password, error)) log().Warning(describe() + ": " + error);
}

void RoomBots::Update() {
  Object* button = addBotButton.get();
  if (!button) return;
  bool show = CanAddBot();
  // SetActive is called only when the state changes, not every frame.
  if (button->activeSelf() != show) button->SetActive(show);
}

}  // namespace hollow
