/*
 * Plays the online menu with one to three clients, each in its own world on a network the tests
 * step by hand: connecting, browsing, creating, joining, readying up, starting and returning. Many
 * steps press the buttons a player would press, then wait until the result shows on the client
 * concerned; others call a lobby method directly with a made-up room or player. Readiness, skin
 * and room settings travel between clients as properties, so a look at another client usually
 * needs Until or a few steps first. Direct calls into a client's objects run inside a World::Scope
 * for that client.
 */
#include <gtest/gtest.h>

#include "lobby/LobbyFixture.h"
#include "lobby/NetworkPlayerState.h"
#include "lobby/NetworkRoomInfo.h"
#include "lobby/PlayerNameInput.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Dropdown.h"
#include "player/PlayerSkinData.h"
#include "session/vocabulary.h"

namespace hollow::test {
namespace {

namespace keys = session::keys;

// Builds a room list entry by hand, so that a test can show the browser a room nobody created. The
// five properties carry the names the create form publishes. An empty `lock` gives an open room,
// while a marker such as "locked" gives one with the lock icon.
net::RoomListEntry Listed(std::string name, int players, int max, std::string lock = {},
                          int mode = 0, int map = 0) {
  net::RoomListEntry e;
  e.name = std::move(name);
  e.playerCount = players;
  e.maxPlayers = max;
  e.properties = {{"map", Value(map)},
                  {"password", Value(lock)},
                  {"private", Value(false)},
                  {"GameStarted", Value(false)},
                  {"mode", Value(mode)}};
  return e;
}

TEST(OnlineLobbyTest, ALockedRoomIsListedWithItsLockAndOnlyTheExactPasswordOpensIt) {
  Lobby lobby(2);
  ASSERT_TRUE(lobby.Connect(0, "Ayla"));
  lobby.net.Step(3);
  EXPECT_TRUE(lobby.world(0).log().Contains("onconnected"));
  EXPECT_TRUE(lobby.world(0).log().Contains("Joined Lobby"));
  // maxIndex is a position in the dropdown and not a count: index 2 means four players, as the
  // "1/4" in the browser entry confirms.
  ASSERT_TRUE(lobby.Create(0, "crypt", "Moth", /*mode=*/1, /*maxIndex=*/2));
  EXPECT_TRUE(lobby.world(0).log().Contains("Oda başarıyla oluşturuldu: crypt"));
  EXPECT_EQ(lobby.At(0, "Canvas/RoomView/RoomName")->GetComponent<Text>()->text, "crypt");
  EXPECT_EQ(lobby.At(0, "Canvas/RoomView/Mode")->GetComponent<Text>()->text, "Hard Mode");
  // The service keeps the password; the room's own table holds only its marker.
  auto marker = session::ReadRoomProperty<std::string>(lobby.client(0), keys::password);
  ASSERT_TRUE(marker);
  // "password" is among the keys published to the room list, so the plain word here would also
  // reach clients that have not joined.
  EXPECT_NE(*marker, "Moth");

  ASSERT_TRUE(lobby.Connect(1, "Bora"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Rooms(1).size() == 1; }));
  NetworkRoom* entry = lobby.Rooms(1)[0];
  EXPECT_EQ(entry->roomNameText->text, "crypt");
  EXPECT_EQ(entry->roomPlayerCountText->text, "1/4");
  EXPECT_EQ(entry->roomModeText->text, "HARD MODE");
  EXPECT_TRUE(entry->lockedRoom);
  EXPECT_TRUE(entry->lockedIcon->activeSelf());

  ASSERT_TRUE(lobby.Press(1, "Canvas/RoomBrowser/List/Scroll/Content/RoomEntry"));
  EXPECT_TRUE(lobby.Active(1, "Canvas/PasswordPrompt"));
  Text* status = lobby.At(1, "Canvas/PasswordPrompt/Status")->GetComponent<Text>();
  // Near misses in case, a trailing space and one swapped character: a comparison that trims or
  // ignores case would let one of them in.
  for (const char* wrong : {"moth", "MOTH", "Moth ", "m0th"}) {
    SCOPED_TRACE(wrong);
    lobby.Type(1, "Canvas/PasswordPrompt/PasswordField", wrong);
    ASSERT_TRUE(lobby.Press(1, "Canvas/PasswordPrompt/ConfirmButton"));
    // Read before any step, while the service's answer is still on its way. Once the refusal has
    // arrived the status must be empty again.
    EXPECT_EQ(status->text, "Checking the password...");
    ASSERT_TRUE(
        lobby.Until([&] { return lobby.Active(1, "Canvas/PasswordPrompt/WrongPassword"); }));
    EXPECT_FALSE(lobby.client(1).inRoom());
    EXPECT_TRUE(lobby.Active(1, "Canvas/PasswordPrompt"));
    EXPECT_TRUE(lobby.Active(1, "Canvas/RoomBrowser"));  // still behind the prompt
    EXPECT_EQ(status->text, "");
  }
  // Past three wrong ones the service makes the player wait, and the prompt says so.
  ASSERT_TRUE(lobby.Press(1, "Canvas/PasswordPrompt/ConfirmButton"));
  // The four guesses above were each answered as wrong; this fifth attempt is held off instead.
  // The two refusals look different, so the wrong-password notice has to be gone while the waiting
  // text is up.
  ASSERT_TRUE(lobby.Until([&] { return status->text.find("try again in") != std::string::npos; }));
  EXPECT_NE(status->text.find("Too many wrong passwords"), std::string::npos) << status->text;
  EXPECT_FALSE(lobby.Active(1, "Canvas/PasswordPrompt/WrongPassword"));
  EXPECT_TRUE(lobby.Active(1, "Canvas/PasswordPrompt"));
  EXPECT_TRUE(lobby.Active(1, "Canvas/RoomBrowser"));
  // 100 steps of 0.02 s. Without them even the correct password would still meet the wait.
  lobby.net.Step(100);  // the wait, two seconds
  lobby.Type(1, "Canvas/PasswordPrompt/PasswordField", "Moth");
  ASSERT_TRUE(lobby.Press(1, "Canvas/PasswordPrompt/ConfirmButton"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.client(1).inRoom(); }));
  // Being in the room is the client's own state; the extra steps let the views and both logs catch
  // up.
  lobby.net.Step(5);
  EXPECT_TRUE(lobby.Active(1, "Canvas/RoomView"));
  EXPECT_FALSE(lobby.Active(1, "Canvas/PasswordPrompt"));
  EXPECT_TRUE(lobby.world(1).log().Contains("odadayız"));
  EXPECT_TRUE(lobby.world(0).log().Contains("PLAYERENTEREDGİRDİ"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Players(0).size() == 2; }));
  // The host is at index 0 and the newcomer at index 1.
  EXPECT_EQ(lobby.Players(0)[1]->playerName->text, "Bora");

  // Leaving shrinks the other list and brings the browser back.
  ASSERT_TRUE(lobby.Press(1, "Canvas/RoomView/LeaveButton"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Players(0).size() == 1; }));
  EXPECT_TRUE(lobby.world(0).log().Contains("PLAYER LEFT ROOM"));
  EXPECT_TRUE(lobby.Active(1, "Canvas/RoomBrowser"));
  // One entry comes from the first connect and the second from leaving, which takes the client out
  // of the room and back to the service.
  EXPECT_EQ(lobby.world(1).log().Count("onconnected"), 2u);
}

// The client asks when a seat looks free, as in 3/4, and stays in the browser when none does, as
// in 4/4. A started 2/2 is asked for all the same: one of its seats may belong to the player who
// is coming back, and only the service can tell.
TEST(OnlineLobbyTest, AFullRoomIsNotAskedForAndARoomWithSpaceIs) {
  struct Case {
    int players, max;
    bool started;  // its match runs: the service knows whose seat an old connection holds
    bool asked;
  } cases[] = {{3, 4, false, true},
               {4, 4, false, false},
               {1, 2, false, true},
               {2, 2, false, false},
               {2, 2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.players) + "/" + std::to_string(c.max) +
                 (c.started ? " started" : ""));
    Lobby lobby(1);
    ASSERT_TRUE(lobby.Connect(0, "Ayla"));
    World::Scope scope(&lobby.world(0));
    net::RoomListEntry room = Listed("far", c.players, c.max);
    room.started = c.started;
    lobby.lobby(0)->JoinRoom(room);
    // Nothing is stepped after JoinRoom, so this is the client's state right after the call,
    // before an answer can change it. The browser is hidden in the same call, and only if the join
    // was asked for.
    EXPECT_EQ(lobby.client(0).state() == net::ConnectionState::Joining, c.asked);
    EXPECT_EQ(lobby.Active(0, "Canvas/RoomBrowser"), !c.asked);
  }
}

TEST(OnlineLobbyTest, BrowserEntriesShowModeCountMapAndLock) {
  struct Case {
    int mode;
    std::string lock;
    const char* modeLabel;  // the template's text for a mode outside 0..3
    bool locked;
  } cases[] = {{0, "", "NORMAL MODE", false},
               {1, "locked", "HARD MODE", true},
               {2, "", "EXPERT MODE", false},
               {3, "", "PRACTISE MODE", false},
               {7, "", "", false}};
  Lobby lobby(1);
  ASSERT_TRUE(lobby.Connect(0, "Ayla"));
  World::Scope scope(&lobby.world(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The same room name comes in each round and one row must remain, so an update replaces the
    // old row and does not add to it.
    lobby.lobby(0)->OnRoomListUpdate({Listed("r", 2, 4, c.lock, c.mode)});
    ASSERT_EQ(lobby.Rooms(0).size(), 1u);
    NetworkRoom* e = lobby.Rooms(0)[0];
    EXPECT_EQ(e->roomModeText->text, c.modeLabel);
    EXPECT_EQ(e->roomPlayerCountText->text, "2/4");
    EXPECT_EQ(e->lockedRoom, c.locked);
    EXPECT_EQ(e->lockedIcon->activeSelf(), c.locked);
  }
  // A list of removed rooms only empties the browser.
  net::RoomListEntry gone = Listed("r", 2, 4);
  gone.removed = true;
  // The removal is listed twice, so the second one finds no row left and must change nothing.
  lobby.lobby(0)->OnRoomListUpdate({gone, gone});
  EXPECT_TRUE(lobby.Rooms(0).empty());
}

// The order of the cases matters. An unknown mode leaves the label as it was, so 7 and -1 still
// read "Practise Mode" from mode 3 just before them; placed first, they would need another
// expected text. The room's name is set in either case.
TEST(OnlineLobbyTest, TheRoomHeaderShowsTheModeByNameAndLeavesItForAnUnknownMode) {
  struct Case {
    int mode;
    const char* label;
  } cases[] = {{0, "Normal Mode"},   {1, "Hard Mode"},     {2, "Expert Mode"},
               {3, "Practise Mode"}, {7, "Practise Mode"}, {-1, "Practise Mode"}};
  Lobby lobby(1);
  World::Scope scope(&lobby.world(0));
  for (const Case& c : cases) {
    lobby.lobby(0)->SetRoomNameDisplay(c.mode, "room " + std::to_string(c.mode));
    EXPECT_EQ(lobby.lobby(0)->modeText->text, c.label) << c.mode;
    EXPECT_EQ(lobby.lobby(0)->roomNameText->text, "room " + std::to_string(c.mode));
  }
}

TEST(OnlineLobbyTest, LeavingAndRejoiningSetsSkinAndLifeAgainButNoReadiness) {
  Lobby lobby(2);
  // Saved before connecting, and different from the skin 0 a player has without a saved choice, so
  // reading 3 later proves that the preference was used.
  lobby.world(1).prefs().SetInt("PlayerSkinID", 3);
  ASSERT_TRUE(lobby.Connect(0, "Ayla"));
  ASSERT_TRUE(lobby.Create(0, "crypt"));
  ASSERT_TRUE(lobby.Connect(1, "Bora"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Rooms(1).size() == 1; }));
  auto joined = [&] {
    const net::PlayerInfo* me = lobby.client(1).localPlayer();
    // The local player has this property only after entering a room, and leaving empties the
    // table, so it marks the join of the current round and not a leftover of the last one.
    return me && me->properties.count("PlayerSkin");
  };
  // The second round joins with a client that was READY in the first, so a flag that survived
  // leaving would show up in the checks below.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(lobby.Press(1, "Canvas/RoomBrowser/List/Scroll/Content/RoomEntry"));
    ASSERT_TRUE(lobby.Until(joined));
    // "isReady" is written by the other client and has to travel back, so seeing the skin alone is
    // not enough.
    lobby.net.Step(3);
    const PropertyTable& mine = lobby.client(1).localPlayer()->properties;
    EXPECT_EQ(session::ReadProperty<int32_t>(mine, keys::PlayerSkin), 3);
    EXPECT_EQ(session::ReadProperty<bool>(mine, keys::isLive), false);
    // Only the other client writes the newcomer's "isReady", as false.
    EXPECT_EQ(session::ReadProperty<bool>(mine, keys::isReady), false);
    EXPECT_EQ(lobby.ReadyLabels(1), (std::vector<std::string>{NetworkPlayerInfo::kNotReady,
                                                              NetworkPlayerInfo::kNotReady}));
    ASSERT_TRUE(lobby.PressReady(1));
    ASSERT_TRUE(lobby.Until([&] { return lobby.ReadyLabels(0)[1] == NetworkPlayerInfo::kReady; }));
    ASSERT_TRUE(lobby.Press(1, "Canvas/RoomView/LeaveButton"));
    // Checked without a step: the table is already empty when the press returns.
    EXPECT_TRUE(lobby.client(1).localPlayerProperties().empty());
    ASSERT_TRUE(lobby.Until([&] { return lobby.Rooms(1).size() == 1; }));
  }
}

TEST(OnlineLobbyTest, TheStartButtonFollowsEveryReadyChangeAndTheHost) {
  Lobby lobby(3);
  ASSERT_TRUE(lobby.Connect(0, "Ayla"));
  ASSERT_TRUE(lobby.Create(0, "crypt"));
  lobby.net.Step(3);
  // Being the only player is not enough; the host's own readiness counts as well.
  EXPECT_FALSE(lobby.StartUsable(0));  // alone and not ready
  // The host sees what the start waits for.
  auto hint = [&](int i) {
    return lobby.At(i, "Canvas/RoomView/StartHint")->GetComponent<Text>()->text;
  };
  // The count is ready players over all players, host included: 0/1 here, and 1/3 once two guests
  // have joined without being ready.
  EXPECT_EQ(hint(0), "<color=red>Everyone must be READY to start (0/1)</color>");
  ASSERT_TRUE(lobby.PressReady(0));
  ASSERT_TRUE(lobby.Until([&] { return lobby.StartUsable(0); }));
  EXPECT_EQ(hint(0), "<color=green>Everyone is ready</color>");
  for (int i = 1; i < 3; ++i) {
    ASSERT_TRUE(lobby.Connect(i, "guest" + std::to_string(i)));
    ASSERT_TRUE(lobby.Until([&] { return lobby.Rooms(i).size() == 1; }));
    ASSERT_TRUE(lobby.Press(i, "Canvas/RoomBrowser/List/Scroll/Content/RoomEntry"));
  }
  ASSERT_TRUE(lobby.Until([&] { return lobby.Players(0).size() == 3; }));
  lobby.net.Step(5);
  // Ayla is still ready, yet the button must be lost again: a join changes the result as much as a
  // ready press does.
  EXPECT_FALSE(lobby.StartUsable(0));
  EXPECT_EQ(hint(0), "<color=red>Everyone must be READY to start (1/3)</color>");
  EXPECT_EQ(hint(1), "The host starts the match");
  ASSERT_TRUE(lobby.PressReady(1));
  ASSERT_TRUE(lobby.PressReady(2));
  ASSERT_TRUE(lobby.Until([&] { return lobby.StartUsable(0); }));
  EXPECT_FALSE(lobby.StartUsable(1));  // a guest's button is never usable
  ASSERT_TRUE(lobby.PressReady(2));    // ready off again
  ASSERT_TRUE(lobby.Until([&] { return !lobby.StartUsable(0); }));
  ASSERT_TRUE(lobby.PressReady(2));
  ASSERT_TRUE(lobby.Until([&] { return lobby.StartUsable(0); }));
  // The host leaves: the next host's button is set at once, as everybody is ready.
  ASSERT_TRUE(lobby.Press(0, "Canvas/RoomView/LeaveButton"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.client(1).isMasterClient(); }));
  lobby.net.Step(2);
  // Both remaining players were ready, so the count is 2 of 2 and the new host needs no further
  // press.
  EXPECT_TRUE(lobby.StartUsable(1));
  EXPECT_FALSE(lobby.StartUsable(2));
  // A guest cannot start, and the host starts once.
  {
    World::Scope scope(&lobby.world(2));
    // The guest's button is not usable, so the method is called directly; the flag staying false
    // shows that StartGame itself turns a guest away.
    lobby.lobby(2)->StartGame();
    EXPECT_FALSE(lobby.lobby(2)->isPressedbutton);
  }
}

TEST(OnlineLobbyTest, StartingLoadsTheMapEverywhereAndTheReturnRebuildsTheRoomViewNotReady) {
  Lobby lobby(2);
  ASSERT_TRUE(lobby.Connect(0, "Ayla"));
  // No password, mode 3, dropdown index 0 for two players, and the first map.
  ASSERT_TRUE(lobby.Create(0, "crypt", "", 3, 0, /*map: House*/ 0));
  ASSERT_TRUE(lobby.Connect(1, "Bora"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Rooms(1).size() == 1; }));
  ASSERT_TRUE(lobby.Press(1, "Canvas/RoomBrowser/List/Scroll/Content/RoomEntry"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Players(0).size() == 2; }));
  lobby.net.Step(3);
  ASSERT_TRUE(lobby.PressReady(0));
  ASSERT_TRUE(lobby.PressReady(1));
  ASSERT_TRUE(lobby.Until([&] { return lobby.StartUsable(0); }));
  ASSERT_TRUE(lobby.Press(0, "Canvas/RoomView/StartButton"));
  // Checked before any step: the panel has to be up from the press on, while the map is still to
  // be loaded.
  EXPECT_TRUE(lobby.Active(0, "Canvas/LoadingPanel"));
  ASSERT_TRUE(lobby.Until([&] {
    return lobby.world(0).scenes().activeSceneName() == "House" &&
           lobby.world(1).scenes().activeSceneName() == "House";
  }));
  // Every loading screen took its player's readiness back.
  auto noneReady = [&] {
    // Both clients' copies of both players are read, four flags in all, so a change that reached
    // only one side does not pass.
    for (int i = 0; i < 2; ++i)
      for (const net::PlayerInfo& p : lobby.client(i).players())
        if (session::ReadProperty<bool>(p.properties, keys::isReady) != false) return false;
    return true;
  };
  EXPECT_TRUE(lobby.Until(noneReady));

  // The host takes the room back to the menu: the room view, everybody not ready.
  {
    World::Scope scope(&lobby.world(0));
    // Only the host loads the scene. The guest has to follow over the network, which is why the
    // wait below watches world 1.
    lobby.client(0).LoadLevel(session::kMenuSceneIndex);
  }
  ASSERT_TRUE(lobby.Until([&] {
    return lobby.world(1).scenes().activeSceneName() == "Menu" && lobby.Players(1).size() == 2;
  }));
  lobby.net.Step(3);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // With the room still joined, the menu scene has to open on the room view and not on its main
    // page.
    EXPECT_FALSE(lobby.Active(i, "Canvas/MainMenu"));
    EXPECT_TRUE(lobby.Active(i, "Canvas/RoomView"));
    EXPECT_EQ(lobby.ReadyLabels(i), (std::vector<std::string>{NetworkPlayerInfo::kNotReady,
                                                              NetworkPlayerInfo::kNotReady}));
  }
  // Readiness kept from before the match would let the host start again at once.
  EXPECT_FALSE(lobby.StartUsable(0));
}

TEST(OnlineLobbyTest, TheCreateFormChecksItsFieldsAndBuildsTheRoomOptions) {
  Lobby lobby(1);
  lobby.world(0).prefs().SetString("PlayerName", "Ayla");
  ASSERT_TRUE(lobby.Connect(0, "Ayla"));
  ASSERT_TRUE(lobby.Press(0, "Canvas/RoomBrowser/CreateButton"));
  // Gives the panel that was just opened a step before its fields are read.
  lobby.world(0).Step(0.02f);
  World::Scope scope(&lobby.world(0));
  auto* form = lobby.At(0, "Canvas/CreatePanel")->GetComponent<NetworkRoomInfo>();
  EXPECT_EQ(form->roomName->text, "Ayla's Room");
  form->roomName->SetText("");
  // The name is checked before the map: with both missing only the name error appears, and the
  // next call, with a name filled in, reports the map.
  form->CreateRoom();
  EXPECT_EQ(form->errorText->text, "<color=red>İSİM GİR</color>");
  form->roomName->SetText("crypt");
  // Kept because the failed attempt below overwrites the label; the reopened form must show this
  // text again.
  const std::string noMap = form->mapName->text;
  form->CreateRoom();
  EXPECT_EQ(form->errorText->text, "<color=red>MAP SEÇ</color>");
  // ... and the map's label asks for one in words.
  EXPECT_EQ(form->mapName->text, kPickAMapFirst);
  EXPECT_TRUE(lobby.Active(0, "Canvas/CreatePanel"));
  // Switching the panel off and on reopens the form, which brings back the map label and the
  // picker.
  lobby.At(0, "Canvas/CreatePanel")->SetActive(false);
  lobby.At(0, "Canvas/CreatePanel")->SetActive(true);
  EXPECT_EQ(form->roomName->text, "Ayla s Room");
  EXPECT_EQ(form->mapName->text, noMap);
  EXPECT_TRUE(lobby.Active(0, "Canvas/CreatePanel/MapPicker"));
  // Picking a map closes the picker and puts the map's name in the label, with no step in between.
  form->SetMap(form->MapData.Data.at(0));
  EXPECT_FALSE(lobby.Active(0, "Canvas/CreatePanel/MapPicker"));
  EXPECT_EQ(form->mapName->text, form->MapData.Data.at(0).m_MapName);
  struct Case {
    int maxIndex, players;
  } cases[] = {{0, 2}, {2, 4}};
  for (const Case& c : cases) {
    // The player count is the index plus two: index 0 gives 2 players and index 2 gives 4.
    form->maksPlayer->SetValue(c.maxIndex);
    EXPECT_EQ(form->Options().maxPlayers, c.players);
  }
  net::RoomOptions options = form->Options();
  // The room browser's rows are built from these keys, and Listed uses the same names, so a
  // renamed key has to change in both places. Five custom properties match the five published
  // keys.
  EXPECT_EQ(options.lobbyKeys,
            (std::vector<std::string>{"map", "password", "private", "GameStarted", "mode"}));
  EXPECT_EQ(options.customProperties.size(), 5u);
}

}  // namespace
}  // namespace hollow::test

namespace hollow::test {
namespace {

TEST(OnlineLobbyTest, BackFromTheBrowserAndPlayOnlineAgainReachesTheBrowserAgain) {
  Lobby lobby(1);
  ASSERT_TRUE(lobby.Connect(0, "Ayla"));
  ASSERT_TRUE(lobby.Press(0, "Canvas/RoomBrowser/BackButton"));
  EXPECT_TRUE(lobby.Active(0, "Canvas/MainMenu"));
  // The back button also ends the connection; the steps let the disconnect arrive and be logged.
  lobby.net.Step(3);
  EXPECT_FALSE(lobby.client(0).isConnected());
  EXPECT_TRUE(lobby.world(0).log().Contains("Bağlantı kesildi: ClientRequest"));
  // Connecting again after a disconnect the client asked for is the point of the test: nothing
  // left from the first session may block it.
  ASSERT_TRUE(lobby.Connect(0, "Ayla"));
}

TEST(OnlineLobbyTest, NoNameGoesOnlineAndTheMenuSaysWhy) {
  Lobby lobby(1);
  Text* hint = lobby.At(0, "Canvas/MainMenu/NameHint")->GetComponent<Text>();
  lobby.Type(0, "Canvas/MainMenu/NameField", "");
  // The press has to fail: with an empty name the button takes no click, so no connection is
  // started.
  EXPECT_FALSE(lobby.Press(0, "Canvas/MainMenu/PlayOnlineButton"));
  lobby.net.Step(1);
  EXPECT_TRUE(lobby.Active(0, "Canvas/MainMenu"));
  EXPECT_FALSE(lobby.client(0).isConnected());
  EXPECT_EQ(hint->text, PlayerNameInput::kNameNeeded);
  // A single character is enough to clear the hint.
  lobby.Type(0, "Canvas/MainMenu/NameField", "A");
  EXPECT_EQ(hint->text, "");
  ASSERT_TRUE(lobby.Connect(0, "Ayla"));
}

TEST(OnlineLobbyTest, APlayerWithoutANameIsListedByNumber) {
  Lobby lobby(1);
  ASSERT_TRUE(lobby.Connect(0, "Ayla"));
  ASSERT_TRUE(lobby.Create(0, "crypt"));
  net::PlayerInfo unnamed;
  // The menu does not let a player without a name go online, so this one is made by hand and
  // passed straight to the callback. The label uses the actor number, giving "Player 7", and not
  // the second place in the list.
  unnamed.actor = 7;
  {
    World::Scope scope(&lobby.world(0));
    lobby.lobby(0)->OnPlayerEnteredRoom(unnamed);
  }
  ASSERT_EQ(lobby.Players(0).size(), 2u);
  EXPECT_EQ(lobby.Players(0)[0]->playerName->text, "Ayla");
  EXPECT_EQ(lobby.Players(0)[1]->playerName->text, "Player 7");
}

TEST(OnlineLobbyTest, ARefusedJoinOtherThanThePasswordBringsTheBrowserBack) {
  Lobby lobby(1);
  ASSERT_TRUE(lobby.Connect(0, "Ayla"));
  {
    World::Scope scope(&lobby.world(0));
    // No client created "gone". Its 1/4 makes it look joinable, so the client asks and the service
    // refuses.
    lobby.lobby(0)->JoinRoom(Listed("gone", 1, 4));
  }
  // Shows that the browser did close; otherwise the wait below could pass on one that had stayed
  // open.
  EXPECT_FALSE(lobby.Active(0, "Canvas/RoomBrowser"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Active(0, "Canvas/RoomBrowser"); }));
  EXPECT_FALSE(lobby.Active(0, "Canvas/PasswordPrompt/WrongPassword"));
  EXPECT_FALSE(lobby.client(0).inRoom());
}

}  // namespace
}  // namespace hollow::test

namespace hollow::test {
namespace {

TEST(OnlineLobbyTest, PortraitsComeFromTheSkinCatalogueAndFollowASkinChange) {
  Lobby lobby(2);
  ASSERT_TRUE(lobby.Connect(0, "Ayla"));
  ASSERT_TRUE(lobby.Create(0, "crypt"));
  ASSERT_TRUE(lobby.Connect(1, "Bora"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Rooms(1).size() == 1; }));
  ASSERT_TRUE(lobby.Press(1, "Canvas/RoomBrowser/List/Scroll/Content/RoomEntry"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Players(0).size() == 2; }));
  // Client 0's catalogue is the reference for the portraits on both clients.
  const PlayerSkinData& skins = PlayerSkinData::Of(lobby.world(0));
  // Both skins are dereferenced below, so the test stops here if the catalogue lacks one.
  ASSERT_TRUE(skins.Find(0) && skins.Find(1));
  EXPECT_EQ(lobby.Players(0)[1]->image->sprite, skins.Find(0)->portrait);  // "PlayerSkin" 0
  struct Case {
    int32_t id;
    std::string portrait;
  } cases[] = {{1, skins.Find(1)->portrait}, {9999, ""}};
  // 9999 stands for an id the catalogue lacks and must give an empty sprite. It follows skin 1, so
  // a portrait left over from the round before would be noticed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    {
      // The change is made in Bora's world, and both clients must then show it in her row at index
      // 1.
      World::Scope scope(&lobby.world(1));
      // As the store does when a skin is picked.
      Object* o = lobby.world(1).CreateObject("SkinState");
      o->AddComponent<NetworkPlayerState>()->ChangePlayerSkinState(c.id);
    }
    // The new id reaches each client over the network, so it is awaited on both before the sprites
    // are compared.
    for (int i = 0; i < 2; ++i)
      ASSERT_TRUE(lobby.Until([&] { return lobby.Players(i)[1]->skinID == c.id; })) << i;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(lobby.Players(i)[1]->image->sprite, c.portrait) << i;
  }
}

}  // namespace
}  // namespace hollow::test
