// The lobby around a room whose match runs: the browser says so, a stranger is told
// why it cannot join, a player of the match gets back in, and the room is everybody's
// again once it is back in the menu.

#include <gtest/gtest.h>

#include "lobby/LobbyFixture.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Text.h"
#include "session/PlayerManager.h"
#include "session/vocabulary.h"

namespace hollow::test {
namespace {

const std::string kEntry = "Canvas/RoomBrowser/List/Scroll/Content/RoomEntry";

bool InHouse(Lobby& lobby, int i) {
  return lobby.world(i).scenes().activeSceneName() == "House";
}

std::string StatusText(Lobby& lobby, int i) {
  return lobby.At(i, "Canvas/RoomBrowser/Status")->GetComponent<Text>()->text;
}

TEST(RejoinLobbyTest, AStartedRoomTakesBackItsPlayersAndTellsAStrangerWhy) {
  Lobby lobby(3);
  ASSERT_TRUE(lobby.Connect(0, "Ayla"));
  ASSERT_TRUE(lobby.Create(0, "crypt", "", 3, /*4 players*/ 2, /*map: House*/ 0));
  ASSERT_TRUE(lobby.Connect(1, "Bora"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Rooms(1).size() == 1; }));
  EXPECT_FALSE(lobby.Active(1, kEntry + "/Started"));
  ASSERT_TRUE(lobby.Press(1, kEntry));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Players(0).size() == 2; }));
  lobby.net.Step(3);
  ASSERT_TRUE(lobby.PressReady(0));
  ASSERT_TRUE(lobby.PressReady(1));
  ASSERT_TRUE(lobby.Until([&] { return lobby.StartUsable(0); }));
  ASSERT_TRUE(lobby.Press(0, "Canvas/RoomView/StartButton"));
  ASSERT_TRUE(lobby.Until([&] { return InHouse(lobby, 0) && InHouse(lobby, 1); }));

  // A stranger finds the room marked, and its join refused with the reason.
  ASSERT_TRUE(lobby.Connect(2, "Cem"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Rooms(2).size() == 1; }));
  EXPECT_TRUE(lobby.Active(2, kEntry + "/Started"));
  ASSERT_TRUE(lobby.Press(2, kEntry));
  ASSERT_TRUE(lobby.Until([&] { return !StatusText(lobby, 2).empty(); }));
  EXPECT_EQ(StatusText(lobby, 2),
            "<color=red>The match in room 'crypt' has started; only its players can join</color>");
  EXPECT_TRUE(lobby.Active(2, "Canvas/RoomBrowser"));
  EXPECT_FALSE(lobby.client(2).inRoom());

  // Bora's game drops and starts again: through the menu and the list, back into the match.
  lobby.client(1).Disconnect();
  ASSERT_TRUE(lobby.Until([&] { return lobby.world(1).scenes().activeSceneName() == "Menu"; }));
  lobby.net.Step(2);
  ASSERT_TRUE(lobby.Connect(1, "Bora"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Rooms(1).size() == 1; }));
  EXPECT_TRUE(lobby.Active(1, kEntry + "/Started"));
  ASSERT_TRUE(lobby.Press(1, kEntry));
  ASSERT_TRUE(lobby.Until([&] { return InHouse(lobby, 1); }, 10));
  EXPECT_EQ(lobby.client(0).players().size(), 2u);

  // Back in the menu, the host opens the room to everybody again.
  {
    World::Scope scope(&lobby.world(0));
    lobby.client(0).LoadLevel(session::kMenuSceneIndex);
  }
  ASSERT_TRUE(lobby.Until(
      [&] { return !lobby.Rooms(2).empty() && !lobby.Active(2, kEntry + "/Started"); }, 10));
  ASSERT_TRUE(lobby.Press(2, kEntry));
  ASSERT_TRUE(lobby.Until([&] { return lobby.client(2).inRoom(); }));
}

}  // namespace
}  // namespace hollow::test
