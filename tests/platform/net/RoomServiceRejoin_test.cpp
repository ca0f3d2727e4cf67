// A room whose match runs takes back the players it started with and nobody else; a
// player back under its name takes the place of its old connection.

#include <gtest/gtest.h>

#include <algorithm>

#include "NetTestSupport.h"
#include "platform/net/RoomService.h"

namespace hollow::net {
namespace {

using test::Cluster;

// Builds the options of a room before its match: GameStarted is false and, like mode, is named in
// lobbyKeys. The default of four leaves seats free beside two players, so a refusal in these tests
// comes from a rule and not from a full room; one case below passes 2 to fill the room on purpose.
RoomOptions MatchRoom(int32_t maxPlayers = 4) {
  RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.customProperties = {{"GameStarted", Value(false)}, {"mode", Value(int32_t{1})}};
  o.lobbyKeys = {"GameStarted", "mode"};
  return o;
}

// Gives null when the lobby does not list the room. The pointer goes into the lobby's own list, so
// look the entry up again after each Settle instead of keeping it.
const RoomListEntry* Listed(const RoomConnection& lobby, const std::string& room) {
  const auto& rooms = lobby.roomList();
  auto it = std::find_if(rooms.begin(), rooms.end(), [&](auto& r) { return r.name == room; });
  return it == rooms.end() ? nullptr : &*it;
}

// Keeps the order of players(). The tests compare whole vectors, so a wrong order, a leftover old
// entry or a duplicate fails as well as a missing name.
std::vector<std::string> Nicknames(const RoomConnection& c) {
  std::vector<std::string> out;
  for (const auto& p : c.players()) out.push_back(p.nickname);
  return out;
}

TEST(RoomServiceRejoin, AStartedRoomTakesBackItsPlayersAndRefusesEveryoneElse) {
  Cluster c;
  auto& host = c.Creator("Ayla", "crypt", MatchRoom());
  auto& bora = c.Joiner("Bora", "crypt");
  auto& lobby = c.Connected("Cem");
  ASSERT_TRUE(lobby.JoinLobby());
  c.Settle();
  // ASSERT, not EXPECT: a null entry has to end the test here, before the next line dereferences
  // it.
  ASSERT_NE(Listed(lobby, "crypt"), nullptr);
  EXPECT_FALSE(Listed(lobby, "crypt")->started);

  ASSERT_TRUE(host.SetStarted(true));
  c.Settle();
  ASSERT_NE(Listed(lobby, "crypt"), nullptr) << "a started room stays listed for its players";
  EXPECT_TRUE(Listed(lobby, "crypt")->started);

  // True means only that the request went out. The service's answer comes as an event after
  // Settle, which is why the refusal is read from the events below.
  ASSERT_TRUE(lobby.JoinRoom("crypt", ""));
  c.Settle();
  auto refused = c.Events<JoinFailedEvent>(lobby);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].code, ErrorCode::RoomClosed);
  EXPECT_EQ(refused[0].message, "the match in room 'crypt' has started; only its players can join");
  EXPECT_FALSE(lobby.inRoom());

  // Bora really leaves here, so nothing of it is in the room when it asks again. It gets in
  // because the room remembers who was in the match, unlike the later test where the old
  // connection is still present.
  ASSERT_TRUE(bora.LeaveRoom());
  c.Settle();
  ASSERT_TRUE(bora.JoinRoom("crypt", ""));
  c.Settle();
  EXPECT_TRUE(bora.inRoom()) << "a player of the match comes back";
  EXPECT_EQ(Nicknames(host), (std::vector<std::string>{"Ayla", "Bora"}));

  // Back in the menu the room is everybody's again.
  ASSERT_TRUE(host.SetStarted(false));
  c.Settle();
  EXPECT_FALSE(Listed(lobby, "crypt")->started);
  // The same connection that was refused above now gets in, so the refusal hung on the running
  // match and left no mark on Cem.
  ASSERT_TRUE(lobby.JoinRoom("crypt", ""));
  c.Settle();
  EXPECT_TRUE(lobby.inRoom());
}

TEST(RoomServiceRejoin, OnlyTheMasterMarksTheMatchStarted) {
  Cluster c;
  auto& host = c.Creator("Ayla", "crypt", MatchRoom());
  auto& raw = c.RawJoiner("Bora", "crypt");
  // Sends the message directly instead of calling SetStarted on a connection, so the answer
  // checked below is the service's own.
  raw.Send(msg::SetStarted{true});
  c.Settle();
  auto refused = raw.Got<msg::Refused>();
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].op, MessageKind::SetStarted);
  EXPECT_EQ(refused[0].code, ErrorCode::NotMaster);

  // Cem was never in the room. Had the mark counted, this join would be refused with RoomClosed,
  // as in the first test.
  auto& cem = c.Joiner("Cem", "crypt");
  EXPECT_TRUE(cem.inRoom()) << "the guest's mark changed nothing";
  EXPECT_FALSE(c.Connected("Deniz").SetStarted(true)) << "outside a room there is nothing to mark";
  (void)host;
}

TEST(RoomServiceRejoin, TheNewMasterOfAStartedRoomEndsItsMatch) {
  Cluster c;
  auto& host = c.Creator("Ayla", "crypt", MatchRoom());
  auto& bora = c.Joiner("Bora", "crypt");
  ASSERT_TRUE(host.SetStarted(true));
  c.Settle();
  ASSERT_TRUE(host.LeaveRoom());
  c.Settle();
  ASSERT_TRUE(bora.isMaster());
  EXPECT_TRUE(c.Connected("Cem").JoinRoom("crypt", ""));
  c.Settle();
  // Cem's request was sent, but Bora is still alone: the change of master did not open the room to
  // newcomers.
  EXPECT_EQ(bora.players().size(), 1u) << "the match still runs under its new master";

  ASSERT_TRUE(bora.SetStarted(false));
  c.Settle();
  auto& cem = c.Joiner("Cem2", "crypt");
  EXPECT_TRUE(cem.inRoom());
}

TEST(RoomServiceRejoin, APlayerBackUnderItsNameTakesThePlaceOfItsOldConnection) {
  // Its old connection has not timed out yet: the service still counts it in the room.
  struct Case {
    const char* what;
    bool started;
    // With 2, Ayla and the old Bora fill the room, so the return works only if the old
    // connection's seat is not counted against it.
    int32_t maxPlayers;
  } cases[] = {
      {"during the match", true, 4},
      {"during the match, the room full with the old connection", true, 2},
      {"in the lobby", false, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Cluster c;
    auto& host = c.Creator("Ayla", "crypt", MatchRoom(k.maxPlayers));
    auto& old = c.Connected("Bora", "1.0", "10.0.0.2");
    ASSERT_TRUE(old.JoinRoom("crypt", ""));
    c.Settle();
    // Kept so that the DestroyedEvent of this very character can be found among the host's events.
    int32_t body = old.AllocateViewId(false);
    ASSERT_TRUE(old.Spawn("Player", Vec3{}, math::Identity(), {body}, false));
    if (k.started) {
      ASSERT_TRUE(host.SetStarted(true));
    }
    c.Settle();
    const int32_t oldActor = old.localActor();
    // Without this the search for PlayerEnteredEvent below would find Bora's first entry, which
    // lies before the old actor's leaving, and the order check would fail.
    c.ClearEvents();

    // Same name and same address as the old connection, which has not been closed. The next test
    // changes only the address and is refused.
    auto& back = c.Connected("Bora", "1.0", "10.0.0.2");
    ASSERT_TRUE(back.JoinRoom("crypt", ""));
    c.Settle();
    ASSERT_TRUE(back.inRoom());
    EXPECT_EQ(Nicknames(host), (std::vector<std::string>{"Ayla", "Bora"}));
    EXPECT_EQ(Nicknames(back), (std::vector<std::string>{"Ayla", "Bora"}))
        << "the returning player never sees its old self";
    EXPECT_NE(back.localActor(), oldActor);
    EXPECT_TRUE(c.Events<SpawnedEvent>(back).empty()) << "its old character went with it";

    auto ended = c.Events<DisconnectedEvent>(old);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].cause, DisconnectCause::Replaced);
    // The others see the old connection leave, with its character, before the new one comes.
    auto& seen = c.EventsOf(host);
    // Gives the index of the first matching event, or seen.size() when there is none. For
    // destroyed, left, entered the three searches give 0, 1 and 2.
    auto at = [&](auto pred) {
      return std::find_if(seen.begin(), seen.end(), [&](auto& e) { return pred(e); }) -
             seen.begin();
    };
    auto destroyed = at([&](const NetEvent& e) {
      auto* d = std::get_if<DestroyedEvent>(&e);
      return d && d->viewId == body;
    });
    auto left = at([&](const NetEvent& e) {
      auto* l = std::get_if<PlayerLeftEvent>(&e);
      return l && l->player.actor == oldActor;
    });
    auto entered =
        at([&](const NetEvent& e) { return std::holds_alternative<PlayerEnteredEvent>(e); });
    // A missing event has the index seen.size(), so left and entered are checked against it first.
    // destroyed needs no such check: being less than left, it must have been found too.
    ASSERT_LT(left, static_cast<long>(seen.size()));
    ASSERT_LT(entered, static_cast<long>(seen.size()));
    EXPECT_LT(destroyed, left);
    EXPECT_LT(left, entered);
  }
}

TEST(RoomServiceRejoin, ANameHeldInTheRoomIsNobodyElsesFromAnotherAddress) {
  Cluster c;
  auto& host = c.Creator("Ayla", "crypt", MatchRoom());
  auto& bora = c.Connected("Bora", "1.0", "10.0.0.2");
  ASSERT_TRUE(bora.JoinRoom("crypt", ""));
  c.Settle();
  ASSERT_TRUE(host.SetStarted(true));
  c.Settle();

  // The match is running and Bora is one of its players, yet the name alone does not let another
  // address push out a connection that is still there.
  auto& other = c.Connected("Bora", "1.0", "10.0.0.9");
  ASSERT_TRUE(other.JoinRoom("crypt", ""));
  c.Settle();
  auto refused = c.Events<JoinFailedEvent>(other);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].message, "a player named 'Bora' is in room 'crypt'");
  EXPECT_TRUE(bora.inRoom()) << "the player it named keeps its place";

  // Once the old connection is gone, the name comes back from anywhere.
  bora.Disconnect();
  c.Settle();
  // The match still runs and the address is still the other one, so a returning player is known by
  // its name once nobody holds it.
  ASSERT_TRUE(other.JoinRoom("crypt", ""));
  c.Settle();
  EXPECT_TRUE(other.inRoom());
}

TEST(RoomServiceRejoin, ARoomDoesNotHoldTwoPlayersOfOneName) {
  Cluster c;
  auto& host = c.Creator("Ayla", "crypt", MatchRoom());
  auto& bora = c.Joiner("Bora", "crypt");
  // The request is answered later by a RefusedEvent, and the host's list below shows that Bora
  // kept its old name.
  bora.SetNickname("Ayla");
  c.Settle();
  auto refused = c.Events<RefusedEvent>(bora);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].op, MessageKind::SetNickname);
  EXPECT_EQ(Nicknames(host), (std::vector<std::string>{"Ayla", "Bora"}));

  // Renamed during the match, a player comes back under its new name.
  ASSERT_TRUE(host.SetStarted(true));
  // The rename has to reach the room's memory of its match players too. If that still held only
  // Bora, the join below would be refused as a stranger's.
  bora.SetNickname("Bora2");
  c.Settle();
  ASSERT_TRUE(bora.LeaveRoom());
  c.Settle();
  ASSERT_TRUE(bora.JoinRoom("crypt", ""));
  c.Settle();
  EXPECT_TRUE(bora.inRoom());
  EXPECT_EQ(Nicknames(host), (std::vector<std::string>{"Ayla", "Bora2"}));
}

TEST(RoomServiceRejoin, ThePasswordStillHoldsForAReturningPlayer) {
  Cluster c;
  RoomOptions locked = MatchRoom();
  locked.customProperties["password"] = Value("Moth");
  auto& host = c.Creator("Ayla", "crypt", locked);
  auto& bora = c.Joiner("Bora", "crypt", "Moth");
  ASSERT_TRUE(host.SetStarted(true));
  c.Settle();
  auto& back = c.Connected("Bora");
  // Differs from Moth only in the case of its first letter, so passwords are compared exactly.
  ASSERT_TRUE(back.JoinRoom("crypt", "moth"));
  c.Settle();
  auto refused = c.Events<JoinFailedEvent>(back);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].code, ErrorCode::WrongPassword);
  // The old Bora is still in the room while its name asks to return. The password has to be
  // checked before the old connection gives way, or a failed join would cost the player its place.
  EXPECT_TRUE(bora.inRoom()) << "a wrong password throws nobody out";
}

}  // namespace
}  // namespace hollow::net
