// The link-loss panel on the menu scene, with the link cut under a client in a room:
// what it says, how it reconnects and rejoins, and the way back to the menu.

#include <gtest/gtest.h>

#include "lobby/LobbyFixture.h"
#include "sim/CuttableLinks.h"
#include "ui/LinkLossPanel.h"

namespace hollow {
namespace {

using net::DisconnectCause;

// Client 0 plays Ayla over links that a test can cut. Each test starts with Ayla in the room
// "crypt" and client 1 as its second player.
class LinkLossPanelTest : public ::testing::Test {
 protected:
  // The tests append the child's name to this path: Title, Cause, Status, RetryButton or
  // MenuButton.
  static constexpr const char* kWindow = "Canvas/LinkLoss/Window";

  void SetUp() override {
    // The factory has to be in place before Connect, or client 0 would connect over a link that
    // links.Cut() does not know.
    lobby.client(0).SetTransportFactory([this] { return links.New(); });
    ASSERT_TRUE(lobby.Connect(0, "Ayla"));
    ASSERT_TRUE(lobby.Create(0, "crypt"));
    // Somebody stays in, so the room outlives the loss.
    ASSERT_TRUE(lobby.net.Join(1, "crypt"));
  }

  // The panel is looked up with client 0's world as the current one. It is fetched anew at each
  // use, not kept by the tests.
  LinkLossPanel* panel() {
    World::Scope scope(&lobby.world(0));
    return LinkLossPanel::instance;
  }
  // There is no null check: a path that does not exist, or an object without a Text, crashes
  // instead of failing an expectation.
  std::string TextAt(const std::string& path) {
    return lobby.At(0, path)->GetComponent<Text>()->text;
  }
  // A failed ASSERT here leaves only this helper. The failure is recorded, but the calling test
  // runs on.
  void CutTheLink() { ASSERT_TRUE(links.Cut()); }
  // Both halves are needed: room() is null while the client is in no room, and being back in
  // "crypt" is not enough while the window still shows.
  bool InCryptAgain() {
    return lobby.Until([&] {
      const net::RoomInfo* r = lobby.client(0).room();
      return r && r->name == "crypt" && panel()->stage() == LinkLossPanel::Stage::Hidden;
    });
  }

  test::Lobby lobby{3};  // the third, when used, is the same player in another game
  // Built from the hub of lobby, so it must stay declared after it.
  sim::CuttableLinks links{lobby.net.hub()};
};

TEST_F(LinkLossPanelTest, ALostLinkIsToldThenReconnectsByItselfIntoTheSameRoom) {
  EXPECT_FALSE(lobby.Active(0, kWindow));
  CutTheLink();
  ASSERT_TRUE(lobby.Until([&] { return lobby.Active(0, kWindow); }, 1));
  EXPECT_EQ(TextAt(std::string(kWindow) + "/Title"), LinkLossPanel::kTitle);
  EXPECT_EQ(TextAt(std::string(kWindow) + "/Cause"), "Timed out: the server stopped answering");
  EXPECT_EQ(TextAt(std::string(kWindow) + "/Status"), LinkLossPanel::kReconnecting);
  EXPECT_FALSE(lobby.Active(0, std::string(kWindow) + "/RetryButton"));
  // The panel keeps the room's name after the loss, as the rejoin needs it.
  EXPECT_EQ(panel()->roomName(), "crypt");

  ASSERT_TRUE(InCryptAgain());
  EXPECT_FALSE(lobby.Active(0, kWindow));
  EXPECT_EQ(lobby.client(0).nickname(), "Ayla");
  // Ayla and the player who stayed: the rejoin leaves no second Ayla in the list.
  EXPECT_EQ(lobby.client(0).players().size(), 2u);
}

TEST_F(LinkLossPanelTest, AServerThatStaysDownIsOfferedRetryAndRetryRejoins) {
  // Set before the cut, so that the first attempt to reconnect already finds the server down.
  links.down = true;
  CutTheLink();
  ASSERT_TRUE(lobby.Until([&] { return lobby.Active(0, kWindow); }, 1));
  // Reconnecting goes on for its few seconds, then gives the choice to the player.
  lobby.net.Step(static_cast<int>((LinkLossPanel::kReconnectSeconds - 1) / 0.02));
  // At 0.02 s a step, about one second of the reconnecting time is left here. This proves that the
  // offer does not come early, and the next wait that it does come.
  EXPECT_EQ(panel()->stage(), LinkLossPanel::Stage::Reconnecting);
  ASSERT_TRUE(lobby.Until([&] { return panel()->stage() == LinkLossPanel::Stage::Offered; }, 2));
  EXPECT_TRUE(lobby.Active(0, std::string(kWindow) + "/RetryButton"));
  EXPECT_TRUE(lobby.Active(0, std::string(kWindow) + "/MenuButton"));
  // Once the choice is offered, no attempt is running behind the window any more.
  EXPECT_EQ(lobby.client(0).state(), net::ConnectionState::Disconnected);

  // The server must be back before the press, since the retry is expected to succeed.
  links.down = false;
  ASSERT_TRUE(lobby.Press(0, std::string(kWindow) + "/RetryButton"));
  EXPECT_EQ(TextAt(std::string(kWindow) + "/Status"), LinkLossPanel::kReconnecting);
  ASSERT_TRUE(InCryptAgain());
}

TEST_F(LinkLossPanelTest, ARoomThatIsGoneIsSaidAndMenuGoesBackOffline) {
  // While the links are down client 0 cannot slip back into the room before the other player has
  // left it.
  links.down = true;
  CutTheLink();
  // The other player leaves meanwhile: the room is no more.
  ASSERT_TRUE(lobby.client(1).LeaveRoom());
  // The leave needs a few steps to take effect before the links come back up.
  lobby.net.Step(5);
  links.down = false;
  ASSERT_TRUE(lobby.Until([&] { return panel()->stage() == LinkLossPanel::Stage::Offered; }, 10));
  EXPECT_NE(TextAt(std::string(kWindow) + "/Cause").find("Could not rejoin the room crypt"),
            std::string::npos)
      << TextAt(std::string(kWindow) + "/Cause");
  // Offered does not imply offline: here the server was reached and only the room was missing,
  // unlike when the server stays down.
  EXPECT_TRUE(lobby.client(0).isConnected());

  // The client is still connected at this point, so the button has to end the connection as well
  // as change the screen.
  ASSERT_TRUE(lobby.Press(0, std::string(kWindow) + "/MenuButton"));
  lobby.net.Step(5);
  EXPECT_EQ(lobby.client(0).state(), net::ConnectionState::Disconnected);
  EXPECT_TRUE(lobby.Active(0, "Canvas/MainMenu"));
  EXPECT_FALSE(lobby.Active(0, kWindow));
  EXPECT_FALSE(lobby.Active(0, "Canvas/RoomView"));
}

TEST_F(LinkLossPanelTest, TheSamePlayerJoiningFromAnotherGameIsToldAndNotFoughtBack) {
  // The same nickname as client 0. Connecting alone does not close the first game; the cause shown
  // below speaks of the join.
  ASSERT_TRUE(lobby.Connect(2, "Ayla"));
  ASSERT_TRUE(lobby.net.Join(2, "crypt"));
  ASSERT_TRUE(lobby.Until([&] { return panel()->stage() == LinkLossPanel::Stage::Offered; }, 2));
  EXPECT_EQ(TextAt(std::string(kWindow) + "/Cause"),
            "Closed: you joined this room again from another game");
  // Reconnecting by itself would take the seat back and throw the other game out.
  lobby.net.Step(100);
  // 100 steps of 0.02 s are two seconds, in which an automatic reconnect would have shown itself.
  EXPECT_EQ(lobby.client(0).state(), net::ConnectionState::Disconnected);
  EXPECT_TRUE(lobby.client(2).inRoom());
}

TEST_F(LinkLossPanelTest, LeavingOnPurposeShowsNothing) {
  // The client ends the connection itself, so the panel must tell this apart from a loss, though
  // both end up disconnected.
  lobby.client(0).Disconnect();
  lobby.net.Step(5);
  EXPECT_FALSE(lobby.Active(0, kWindow));
  EXPECT_EQ(panel()->stage(), LinkLossPanel::Stage::Hidden);
}

TEST(LinkLossPanelWords, EachCauseReadsAsPlainWords) {
  // Both version mismatches share one sentence. MessageFlood has no wording of its own and shows
  // the name of the cause in brackets.
  const struct {
    DisconnectCause cause;
    const char* words;
  } cases[] = {
      {DisconnectCause::ConnectionLost, "Timed out: the server stopped answering"},
      {DisconnectCause::ServerShutdown, "The server shut down"},
      {DisconnectCause::CouldNotConnect, "The server could not be reached"},
      {DisconnectCause::GameVersionMismatch,
       "Refused: the server runs another version of the game"},
      {DisconnectCause::ProtocolVersionMismatch,
       "Refused: the server runs another version of the game"},
      {DisconnectCause::ServerFull, "Refused: the server is full"},
      {DisconnectCause::BadHello, "Refused: the server would not take this nickname or version"},
      {DisconnectCause::Replaced, "Closed: you joined this room again from another game"},
      {DisconnectCause::MessageFlood, "Closed by the server (MessageFlood)"},
      {DisconnectCause::ClientRequest, "Disconnected"},
  };
  // The cause's name is added to a failure, because two rows have the same words and could not be
  // told apart by them.
  for (const auto& c : cases)
    EXPECT_EQ(LinkLossPanel::CauseWords(c.cause), c.words) << net::CauseName(c.cause);
}

}  // namespace
}  // namespace hollow
