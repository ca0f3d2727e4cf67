// Bots for company from the room view: the host's "Add bot" puts a bot member into the
// room, which gets ready and follows the host onto the map; the button is the host's
// alone and only while a seat is free.

#include <gtest/gtest.h>

#include "bots/BotHost.h"
#include "bots/PracticeBots.h"
#include "bots/RoomBots.h"
#include "lobby/LobbyFixture.h"
#include "lobby/NetworkOfflineRoom.h"
#include "platform/net/NetClient.h"
#include "session/vocabulary.h"

namespace hollow::test {
namespace {

constexpr const char* kAddBot = "Canvas/RoomView/AddBotButton";

// The lobby's bots reach its own room service.
BotHost& Bots(Lobby& lobby, int i) {
  BotHost& host = BotHost::Of(lobby.world(i));
  host.SetTransportFactory([&lobby] { return lobby.net.hub().NewClient(); });
  return host;
}

TEST(RoomBotsTest, AddBotSeatsAReadyBotThatFollowsTheHostOntoTheMap) {
  Lobby lobby(1);
  BotHost& bots = Bots(lobby, 0);
  ASSERT_TRUE(lobby.Connect(0, "Ayla"));
  ASSERT_TRUE(lobby.Create(0, "crypt", "", /*mode=*/3, /*maxIndex: 3 seats*/ 1, /*House*/ 0));
  lobby.net.Step(2);
  EXPECT_TRUE(lobby.Active(0, kAddBot));
  ASSERT_TRUE(lobby.Press(0, kAddBot));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Players(0).size() == 2; }));
  EXPECT_EQ(lobby.Players(0)[1]->playerName->text, "Bot 2");
  ASSERT_TRUE(lobby.Until([&] { return lobby.ReadyLabels(0)[1] == NetworkPlayerInfo::kReady; }));
  // A second bot takes the last seat; then the button goes.
  ASSERT_TRUE(lobby.Press(0, kAddBot));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Players(0).size() == 3; }));
  EXPECT_EQ(lobby.Players(0)[2]->playerName->text, "Bot 3");
  lobby.net.Step(2);
  EXPECT_FALSE(lobby.Active(0, kAddBot));
  EXPECT_EQ(bots.size(), 2);

  ASSERT_TRUE(lobby.PressReady(0));
  ASSERT_TRUE(lobby.Until([&] { return lobby.StartUsable(0); }));
  ASSERT_TRUE(lobby.Press(0, "Canvas/RoomView/StartButton"));
  ASSERT_TRUE(lobby.Until(
      [&] {
        for (World* w : {&lobby.world(0), &bots.world(0), &bots.world(1)})
          if (w->scenes().activeSceneName() != "House" || w->scenes().loading()) return false;
        return true;
      },
      30));
  for (int b = 0; b < 2; ++b) EXPECT_TRUE(net::NetClient::Of(bots.world(b)).inRoom()) << b;
}

TEST(RoomBotsTest, TheButtonIsTheHostsAloneAndOnlyWhileASeatIsFree) {
  Lobby lobby(2);
  BotHost& hostBots = Bots(lobby, 0);
  BotHost& guestBots = Bots(lobby, 1);
  ASSERT_TRUE(lobby.Connect(0, "Ayla"));
  ASSERT_TRUE(lobby.Create(0, "crypt", "", 0, /*maxIndex: 3 seats*/ 1));
  ASSERT_TRUE(lobby.Connect(1, "Bora"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Rooms(1).size() == 1; }));
  ASSERT_TRUE(lobby.Press(1, "Canvas/RoomBrowser/List/Scroll/Content/RoomEntry"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Players(0).size() == 2; }));
  lobby.net.Step(2);
  EXPECT_TRUE(lobby.Active(0, kAddBot));
  EXPECT_FALSE(lobby.Active(1, kAddBot));  // a guest, though a seat is free
  {
    World::Scope scope(&lobby.world(1));
    lobby.At(1, "Canvas/RoomView")->GetComponent<RoomBots>()->AddBot();  // called all the same
  }
  EXPECT_EQ(guestBots.size(), 0);

  ASSERT_TRUE(lobby.Press(0, kAddBot));
  // The seat is the bot's while it is on its way: a second press at once adds nobody.
  lobby.Press(0, kAddBot);
  EXPECT_EQ(hostBots.size(), 1);
  ASSERT_TRUE(lobby.Until([&] { return lobby.Players(1).size() == 3; }));
  EXPECT_EQ(lobby.Players(1)[2]->playerName->text, "Bot 3");
  lobby.net.Step(2);
  EXPECT_FALSE(lobby.Active(0, kAddBot));  // full
  EXPECT_FALSE(lobby.Active(1, kAddBot));

  // The guest leaves: a seat is free, and the host's button is back.
  ASSERT_TRUE(lobby.Press(1, "Canvas/RoomView/LeaveButton"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Active(0, kAddBot); }));
  // The next bot takes the seat under a name of its own.
  ASSERT_TRUE(lobby.Press(0, kAddBot));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Players(0).size() == 3; }));
  EXPECT_EQ(lobby.Players(0)[1]->playerName->text, "Bot 3");
  EXPECT_EQ(lobby.Players(0)[2]->playerName->text, "Bot 4");
  // Bots keep nobody's room: the host leaves, and its bots go too.
  ASSERT_TRUE(lobby.Press(0, "Canvas/RoomView/LeaveButton"));
  lobby.net.Step(2);
  EXPECT_EQ(hostBots.size(), 0);
  EXPECT_TRUE(lobby.Until([&] { return lobby.net.service().roomCount() == 0; }, 1));
}

// Practice with bots: the room is a private room on the room service, the bots join it
// and the match starts on its own once they are ready; with none it stays offline.
TEST(RoomBotsTest, PracticeWithBotsHostsTheRoomOnTheServiceAndStartsWhenTheyAreReady) {
  struct Case {
    int bots;
    bool online;
  } cases[] = {{2, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bots);
    Lobby lobby(1);
    BotHost& bots = Bots(lobby, 0);
    ASSERT_TRUE(lobby.Press(0, "Canvas/MainMenu/OfflinePracticeButton"));
    lobby.net.Step(1);
    Object* maps = lobby.At(0, "Canvas/OfflinePanel/MapPicker/Scroll/Maps");
    ASSERT_TRUE(maps && maps->transform()->childCount() >= 1);
    {
      World::Scope scope(&lobby.world(0));
      ASSERT_TRUE(maps->transform()->GetChild(0)->object()->GetComponent<Button>()->Click());
      lobby.At(0, "Canvas/OfflinePanel/Bots")->GetComponent<Dropdown>()->SetValue(c.bots);
    }
    ASSERT_TRUE(lobby.Press(0, "Canvas/OfflinePanel/StartButton"));
    auto onMap = [&] {
      if (lobby.world(0).scenes().activeSceneName() != "House") return false;
      for (int b = 0; b < bots.size(); ++b)
        if (bots.world(b).scenes().activeSceneName() != "House") return false;
      return true;
    };
    ASSERT_TRUE(lobby.Until(onMap, 30));
    net::NetClient& client = lobby.client(0);
    EXPECT_EQ(client.offlineMode(), !c.online);
    EXPECT_EQ(bots.size(), c.bots);
    EXPECT_EQ(static_cast<int>(client.players().size()), 1 + c.bots);
    if (c.online) {
      EXPECT_EQ(session::ReadRoomProperty<bool>(client, session::keys::privateRoom), true);
      EXPECT_EQ(session::ReadRoomProperty<int32_t>(client, session::keys::mode), 3);
    }
  }
}

}  // namespace
}  // namespace hollow::test
