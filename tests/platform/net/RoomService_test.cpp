// The room service through RoomConnection clients over the memory transport: every
// message goes through the real encoder and decoder.

#include "platform/net/RoomService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "NetTestSupport.h"

namespace hollow::net {
namespace {

using test::Cluster;
using test::Methods;

// Builds the options most tests share. The password travels as an ordinary custom property, and an
// empty one leaves the room unlocked. Five of the six properties are lobby keys; "note" is left
// out so that the lobby test can show it is not listed.
RoomOptions GameRoom(int32_t maxPlayers = 4, std::string password = "") {
  RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.customProperties = {{"map", Value(int32_t{2})},  {"password", Value(std::move(password))},
                        {"private", Value(false)},   {"GameStarted", Value(false)},
                        {"mode", Value(int32_t{1})}, {"note", Value("members only")}};
  o.lobbyKeys = {"map", "password", "private", "GameStarted", "mode"};
  return o;
}

TEST(RoomService, BufferedCallsReachLateJoinersInSendingOrderAndPlainCallsDoNot) {
  Cluster c;
  auto& host = c.Creator("Ayla", "r");
  auto& early = c.Joiner("Bora", "r");
  host.Rpc(5, "StopCinematic", {Value(true), Value(int32_t{1})}, RpcTarget::AllBuffered);
  host.Rpc(5, "UpdateCurrentDay", {Value(int32_t{1})}, RpcTarget::All);
  // Settling here has both of the host's calls at the service before Bora's is sent, so the place
  // of Interact between the two StopCinematic calls is fixed.
  c.Settle();
  early.Rpc(9, "Interact", {Value(int32_t{2001})}, RpcTarget::AllBuffered);
  c.Settle();
  host.Rpc(5, "StopCinematic", {Value(false), Value(int32_t{0})}, RpcTarget::AllBuffered);
  c.Settle();

  auto& late = c.Joiner("Cem", "r");
  // Bora sees the plain call, being in the room when it was sent, but not its own Interact.
  EXPECT_EQ(Methods(c.Events<RpcReceivedEvent>(early)),
            (std::vector<std::string>{"StopCinematic", "UpdateCurrentDay", "StopCinematic"}));
  auto replayed = c.Events<RpcReceivedEvent>(late);
  ASSERT_EQ(Methods(replayed),
            (std::vector<std::string>{"StopCinematic", "Interact", "StopCinematic"}));
  EXPECT_EQ(replayed[0].args, (ValueList{Value(true), Value(int32_t{1})}));
  EXPECT_EQ(replayed[2].args, (ValueList{Value(false), Value(int32_t{0})}));
  EXPECT_EQ(replayed[1].viewId, 9);
  // A stamp holds the sending actor and whether that actor was master: Bora joined second and is a
  // guest, hence 2 and false.
  EXPECT_EQ(replayed[1].stamp, (Stamp{2, false}));
  // The sender runs its own call itself; the service never sends it back.
  EXPECT_EQ(Methods(c.Events<RpcReceivedEvent>(host)), (std::vector<std::string>{"Interact"}));
  // Three of the four calls were buffered. The two StopCinematic calls both count, so a later call
  // does not replace an earlier one of the same method on the same view.
  EXPECT_EQ(c.service().eventCacheLength("r"), 3);
}

TEST(RoomService, DestroyDropsTheObjectsSpawnAndBufferedCalls) {
  Cluster c;
  auto& host = c.Creator("Ayla", "r");
  auto& guest = c.Joiner("Bora", "r");
  // Ids come from the allocating actor's own range. Bora is actor 2, so the range is based at
  // 2000, and since that base itself is not a valid id the first two are 2001 and 2002.
  int32_t body = guest.AllocateViewId(false);
  int32_t hands = guest.AllocateViewId(false);
  EXPECT_EQ(body, 2001);
  EXPECT_EQ(hands, 2002);
  ASSERT_TRUE(guest.Spawn("Player", Vec3{1, 0, 2}, math::Identity(), {body, hands}, false));
  guest.Rpc(body, "SetSkin", {Value(int32_t{3001}), Value(int32_t{4})}, RpcTarget::AllBuffered);
  guest.Rpc(hands, "SetTakeRPC", {Value(int32_t{7})}, RpcTarget::AllBuffered);
  // This call is made on view 5 and only carries the body's id as an argument. Cached calls are
  // dropped by the view they were made on, so it has to survive the destroy below.
  guest.Rpc(5, "Interact", {Value(body)}, RpcTarget::AllBuffered);
  c.Settle();
  ASSERT_EQ(c.Events<SpawnedEvent>(host).size(), 1u);
  EXPECT_EQ(c.Events<SpawnedEvent>(host)[0].owner, 2);

  ASSERT_TRUE(guest.Destroy(hands));  // any of the object's views names it
  c.Settle();
  auto destroyed = c.Events<DestroyedEvent>(host);
  ASSERT_EQ(destroyed.size(), 1u);
  // The destroy named the second view, yet the event carries the first id of the spawn, so
  // receivers can look the object up by one id whichever view was named.
  EXPECT_EQ(destroyed[0].viewId, body);
  EXPECT_EQ(destroyed[0].stamp, (Stamp{2, false}));
  // The client that asked for the destroy gets no event for it, just as a caller does not get its
  // own call back.
  EXPECT_TRUE(c.Events<DestroyedEvent>(guest).empty());

  auto& late = c.Joiner("Cem", "r");
  EXPECT_TRUE(c.Events<SpawnedEvent>(late).empty());
  EXPECT_EQ(Methods(c.Events<RpcReceivedEvent>(late)), (std::vector<std::string>{"Interact"}));
  // The ids are free again.
  EXPECT_TRUE(guest.Spawn("Player", Vec3{}, math::Identity(), {body}, false));
  c.Settle();
  // A refused spawn is reported by an event that comes back from the service, so only the absence
  // of one after settling proves that 2001 could be used again.
  EXPECT_TRUE(c.Events<RefusedEvent>(guest).empty());
}

TEST(RoomService, RemoveRpcsDropsOnlyThatObjectsCalls) {
  Cluster c;
  auto& host = c.Creator("Ayla", "r");
  host.Rpc(5, "StopCinematic", {Value(true)}, RpcTarget::AllBuffered);
  host.Rpc(6, "Interact", {Value(int32_t{1})}, RpcTarget::AllBuffered);
  host.Rpc(5, "LoseGameRPC", {}, RpcTarget::AllBuffered);
  // The removal works on what is cached at that moment. StopCinematic and LoseGameRPC on view 5
  // go, the call on view 6 stays, and FinishGameRPC, sent to view 5 afterwards, is cached as
  // usual.
  ASSERT_TRUE(host.RemoveRpcs(5));
  host.Rpc(5, "FinishGameRPC", {Value(int32_t{1})}, RpcTarget::AllBuffered);
  c.Settle();
  auto& late = c.Joiner("Bora", "r");
  EXPECT_EQ(Methods(c.Events<RpcReceivedEvent>(late)),
            (std::vector<std::string>{"Interact", "FinishGameRPC"}));
}

TEST(RoomService, ALeavingPlayersSpawnsLeaveTheCacheAndAreDestroyedForTheOthers) {
  Cluster c;
  auto& host = c.Creator("Ayla", "r");
  auto& guest = c.Joiner("Bora", "r");
  // Passing true allocates from the room's range instead of the actor's own, so the object belongs
  // to the room and not to the player who creates it.
  int32_t monster = host.AllocateViewId(true);
  EXPECT_EQ(monster, kFirstRoomObjectViewId);
  ASSERT_TRUE(host.Spawn("Enemy", Vec3{}, math::Identity(), {monster}, true));
  int32_t body = guest.AllocateViewId(false);
  guest.Spawn("Player", Vec3{}, math::Identity(), {body}, false);
  guest.Rpc(body, "SetSkin", {Value(int32_t{1})}, RpcTarget::AllBuffered);
  guest.Rpc(8, "Interact", {Value(body)}, RpcTarget::AllBuffered);
  c.Settle();
  // Clears the join and spawn events, so that the counts below cover only what the leaving causes.
  c.ClearEvents();

  ASSERT_TRUE(guest.LeaveRoom());
  c.Settle();
  auto destroyed = c.Events<DestroyedEvent>(host);
  ASSERT_EQ(destroyed.size(), 1u);
  EXPECT_EQ(destroyed[0].viewId, body);
  // No player asked for this destroy: the service makes it on the leaver's behalf and stamps it
  // with its own actor number.
  EXPECT_EQ(destroyed[0].stamp, (Stamp{kServiceActor, false}));
  ASSERT_EQ(c.Events<PlayerLeftEvent>(host).size(), 1u);
  EXPECT_EQ(c.Events<PlayerLeftEvent>(host)[0].player.nickname, "Bora");
  EXPECT_EQ(host.players().size(), 1u);

  auto& late = c.Joiner("Cem", "r");
  auto spawns = c.Events<SpawnedEvent>(late);
  ASSERT_EQ(spawns.size(), 1u);
  EXPECT_EQ(spawns[0].templateName, "Enemy");
  // Owner 0 marks a room object. The leaver's spawn is gone from the replay, and so is the SetSkin
  // call made on its body.
  EXPECT_EQ(spawns[0].owner, 0);
  // Its call on another object stays: that object's state depends on it.
  EXPECT_EQ(Methods(c.Events<RpcReceivedEvent>(late)), (std::vector<std::string>{"Interact"}));
}

TEST(RoomService, TheNextActorBecomesMasterWhenTheMasterLeaves) {
  Cluster c;
  auto& a = c.Creator("Ayla", "r");
  auto& b = c.Joiner("Bora", "r");
  auto& d = c.Joiner("Cem", "r");
  EXPECT_TRUE(a.isMaster());
  EXPECT_EQ(b.masterActor(), 1);
  // A room object and a buffered call from the first master, put in place so that the test can
  // check that both outlast the departure.
  ASSERT_TRUE(a.Spawn("Enemy", Vec3{}, math::Identity(), {a.AllocateViewId(true)}, true));
  a.Rpc(5, "StopCinematic", {Value(true)}, RpcTarget::AllBuffered);
  c.Settle();
  c.ClearEvents();

  a.LeaveRoom();
  c.Settle();
  for (auto* other : {&b, &d}) {
    auto switched = c.Events<MasterSwitchedEvent>(*other);
    ASSERT_EQ(switched.size(), 1u);
    // Actors 2 and 3 remain and 2 takes over. Both clients get exactly one event, the new master
    // included.
    EXPECT_EQ(switched[0].actor, 2);
    EXPECT_EQ(other->masterActor(), 2);
    EXPECT_TRUE(c.Events<DestroyedEvent>(*other).empty()) << "room objects outlive their creator";
    ASSERT_NE(other->player(2), nullptr);
    EXPECT_TRUE(other->player(2)->isMaster);
  }
  EXPECT_TRUE(b.isMaster());
  EXPECT_FALSE(d.isMaster());

  // Actor numbers are never reused, and the old master's stamp survives in the cache.
  auto& late = c.Joiner("Deniz", "r");
  EXPECT_EQ(late.localActor(), 4);
  auto replay = c.Events<RpcReceivedEvent>(late);
  ASSERT_EQ(replay.size(), 1u);
  // The replayed call keeps the stamp it was given when sent. Actor 1 was master then, so it still
  // reads 1 and true although actor 2 is master by now.
  EXPECT_EQ(replay[0].stamp, (Stamp{1, true}));
  b.Rpc(5, "DayEnd", {}, RpcTarget::All);
  d.Rpc(5, "DayEnd", {}, RpcTarget::All);
  c.Settle();
  // The events were not cleared after the replay, so index 0 is the replayed call and the two live
  // ones follow at 1 and 2.
  auto calls = c.Events<RpcReceivedEvent>(late);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].stamp, (Stamp{2, true}));
  EXPECT_EQ(calls[2].stamp, (Stamp{3, false}));
}

TEST(RoomService, PropertyUpdatesMergeAndAnnounceTheChangedKeysToEveryone) {
  Cluster c;
  auto& a = c.Creator("Ayla", "r", GameRoom());
  auto& b = c.Joiner("Bora", "r");
  ASSERT_TRUE(
      b.SetLocalPlayerProperties({{"PlayerSkin", Value(int32_t{3})}, {"isLive", Value(false)}}));
  c.Settle();
  c.ClearEvents();

  // Sends one key only. The two keys set earlier must still be in the table afterwards, which
  // shows that an update merges and does not replace.
  ASSERT_TRUE(b.SetPlayerProperties(2, {{"isReady", Value(true)}}));
  c.Settle();
  // Unlike calls, spawns and scene changes, a property update also comes back to the client that
  // sent it, so both clients are checked for the same event and the same table.
  for (auto* who : {&a, &b}) {
    auto changed = c.Events<PlayerPropertiesChangedEvent>(*who);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].actor, 2);
    EXPECT_EQ(changed[0].senderActor, 2);
    EXPECT_EQ(changed[0].changed, (PropertyTable{{"isReady", Value(true)}}));
    EXPECT_EQ(who->player(2)->properties, (PropertyTable{{"PlayerSkin", Value(int32_t{3})},
                                                         {"isLive", Value(false)},
                                                         {"isReady", Value(true)}}));
  }
  // An update that names the client's own actor also reaches its local table, the one it takes
  // along into the next room.
  EXPECT_EQ(b.localProperties().at("isReady"), Value(true));

  // Into another player's table, and a none value removes a key.
  c.ClearEvents();
  ASSERT_TRUE(a.SetPlayerProperties(2, {{"isReady", Value(false)}, {"isLive", Value()}}));
  c.Settle();
  auto changed = c.Events<PlayerPropertiesChangedEvent>(b);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].senderActor, 1);
  // The removed key counts as changed: isReady with its new value and isLive, which is now gone,
  // make two.
  EXPECT_EQ(changed[0].changed.size(), 2u);
  EXPECT_EQ(b.player(2)->properties,
            (PropertyTable{{"PlayerSkin", Value(int32_t{3})}, {"isReady", Value(false)}}));
  EXPECT_EQ(a.player(2)->properties, b.player(2)->properties);

  c.ClearEvents();
  // Bora is not the master here, so room properties can be set by a guest too.
  ASSERT_TRUE(b.SetRoomProperties({{"GameStarted", Value(true)}}));
  c.Settle();
  for (auto* who : {&a, &b}) {
    auto room = c.Events<RoomPropertiesChangedEvent>(*who);
    ASSERT_EQ(room.size(), 1u);
    EXPECT_EQ(room[0].changed, (PropertyTable{{"GameStarted", Value(true)}}));
    EXPECT_EQ(who->room()->properties.at("GameStarted"), Value(true));
    EXPECT_EQ(who->room()->properties.at("mode"), Value(int32_t{1}));
  }
}

TEST(RoomService, PropertiesSetWhileJoiningArriveWithThePlayer) {
  Cluster c;
  auto& a = c.Creator("Ayla", "r");
  auto& b = c.Connected("Bora");
  ASSERT_TRUE(b.SetLocalPlayerProperties({{"PlayerSkin", Value(int32_t{1})}}));
  ASSERT_TRUE(b.JoinRoom("r"));
  // The join is already on its way when the skin changes from 1 to 4. If only the table sent with
  // the request counted, the others would be left with skin 1 and no isLive.
  ASSERT_TRUE(
      b.SetLocalPlayerProperties({{"PlayerSkin", Value(int32_t{4})}, {"isLive", Value(false)}}));
  c.Settle();
  ASSERT_TRUE(b.inRoom());
  PropertyTable expected{{"PlayerSkin", Value(int32_t{4})}, {"isLive", Value(false)}};
  EXPECT_EQ(a.player(2)->properties, expected);
  EXPECT_EQ(b.player(2)->properties, expected);

  // Leaving keeps the local table for the next room until it is cleared.
  b.LeaveRoom();
  c.Settle();
  EXPECT_EQ(b.localProperties(), expected);
  // Has to come before the next join, since the local table goes along with it. Without this call
  // actor 3 would enter with skin 4 and isLive.
  b.ClearLocalProperties();
  b.JoinRoom("r");
  c.Settle();
  EXPECT_TRUE(a.player(3)->properties.empty());
}

TEST(RoomService, LeavingReturnsToTheLobbyLevel) {
  Cluster c;
  auto& a = c.Creator("Ayla", "r");
  c.ClearEvents();
  ASSERT_TRUE(a.LeaveRoom());
  // The state and the room change at once, before the service has answered; the events are checked
  // after settling.
  EXPECT_EQ(a.state(), ConnectionState::ConnectedToMaster);
  EXPECT_EQ(a.room(), nullptr);
  c.Settle();
  auto& ev = c.EventsOf(a);
  // Exactly two events in this order: first the room is left, then the client is reported as
  // connected again, the point from which it can join or create a room.
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<LeftRoomEvent>(ev[0]));
  EXPECT_TRUE(std::holds_alternative<ConnectedEvent>(ev[1]));
  // The only member has left, and an empty room is removed from the service.
  EXPECT_EQ(c.service().roomCount(), 0u);
  EXPECT_FALSE(a.LeaveRoom());
}

TEST(RoomService, JoinRefusalsCarryTheirCause) {
  Cluster c;
  // Two places, taken by the creator and by the joiner below, so the next join finds the room
  // full.
  c.Creator("Ayla", "two", GameRoom(2));
  c.Joiner("Bora", "two");
  c.Creator("Cem", "locked", GameRoom(4, "Kapı-42"));
  RoomOptions closed = GameRoom();
  closed.isOpen = false;
  c.Creator("Deniz", "closed", closed);

  struct Case {
    const char* room;
    const char* password;
    ErrorCode code;
  };
  // The second wrong password differs from the right one only in the case of its first letter, so
  // the comparison has to be exact.
  const Case cases[] = {
      {"two", "", ErrorCode::RoomFull},
      {"locked", "", ErrorCode::WrongPassword},
      {"locked", "kapı-42", ErrorCode::WrongPassword},
      {"missing", "", ErrorCode::RoomMissing},
      {"closed", "", ErrorCode::RoomClosed},
  };
  auto& e = c.Connected("Ece");
  // Joining the lobby first lets the loop check that a refused join goes back to where the client
  // was, here InLobby and not ConnectedToMaster.
  e.JoinLobby();
  c.Settle();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.room);
    c.ClearEvents();
    // True means only that the request went out. The refusal arrives later as an event, and until
    // then the state is Joining.
    ASSERT_TRUE(e.JoinRoom(k.room, k.password));
    EXPECT_EQ(e.state(), ConnectionState::Joining);
    c.Settle();
    auto failed = c.Events<JoinFailedEvent>(e);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].code, k.code);
    EXPECT_NE(failed[0].message.find(k.room), std::string::npos) << failed[0].message;
    EXPECT_EQ(e.state(), ConnectionState::InLobby);
  }
  // The same connection has been refused five times by now and can still join with the right
  // password.
  ASSERT_TRUE(e.JoinRoom("locked", "Kapı-42"));
  c.Settle();
  EXPECT_TRUE(e.inRoom());
}

TEST(RoomService, CreateRefusalsCarryTheirCause) {
  ServiceConfig config = test::TestConfig();
  // Room "taken" uses one of the two places and "second" the other, so "third" meets the limit.
  config.limits.maxRooms = 2;
  Cluster c(config);
  c.Creator("Ayla", "taken");
  auto& b = c.Connected("Bora");
  RoomOptions tooMany = GameRoom(17);
  RoomOptions badPassword = GameRoom();
  // A password has to be a string property; a number is refused as an invalid argument and not
  // converted.
  badPassword.customProperties["password"] = Value(int32_t{1234});
  struct Case {
    const char* name;
    RoomOptions options;
    ErrorCode code;
  };
  const Case cases[] = {
      {"taken", GameRoom(), ErrorCode::RoomNameTaken},
      {"", GameRoom(), ErrorCode::InvalidArgument},
      {"big", tooMany, ErrorCode::InvalidArgument},
      {"numeric password", badPassword, ErrorCode::InvalidArgument},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    c.ClearEvents();
    ASSERT_TRUE(b.CreateRoom(k.name, k.options));
    c.Settle();
    auto failed = c.Events<CreateFailedEvent>(b);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].code, k.code) << failed[0].message;
    // Bora never entered the lobby, so a failed create leads back to ConnectedToMaster.
    EXPECT_EQ(b.state(), ConnectionState::ConnectedToMaster);
  }
  // Doubles as a check on the loop above: had a refused create left a room behind, the limit of
  // two would already be reached and this create would fail.
  c.Creator("Cem", "second");
  c.ClearEvents();
  b.CreateRoom("third", GameRoom());
  c.Settle();
  ASSERT_EQ(c.Events<CreateFailedEvent>(b).size(), 1u);
  EXPECT_EQ(c.Events<CreateFailedEvent>(b)[0].code, ErrorCode::TooManyRooms);
  EXPECT_EQ(c.service().roomCount(), 2u);
}

TEST(RoomService, ThePasswordNeverLeavesTheService) {
  const std::string secret = "Gizli-Şifre-9";
  const std::string changed = "yeni-sifre-7";
  Cluster c;
  auto& lobby = c.Connected("Lale");
  lobby.JoinLobby();
  c.Settle();
  auto& a = c.Creator("Ayla", "locked", GameRoom(4, secret));
  auto& open = c.Creator("Bora", "open", GameRoom(4, ""));
  auto& guest = c.Connected("Cem");
  // A wrong attempt comes first, so the frames searched at the end also include a refusal for a
  // wrong password.
  guest.JoinRoom("locked", "nope");
  c.Settle();
  guest.JoinRoom("locked", secret);
  c.Settle();
  ASSERT_TRUE(guest.inRoom());

  // Members and the lobby see only whether it is locked.
  EXPECT_EQ(a.room()->properties.at("password"), Value("locked"));
  EXPECT_EQ(guest.room()->properties.at("password"), Value("locked"));
  EXPECT_EQ(open.room()->properties.at("password"), Value(""));
  auto list = lobby.roomList();
  ASSERT_EQ(list.size(), 2u);
  for (const auto& r : list)
    EXPECT_EQ(r.properties.at("password"), Value(r.name == "locked" ? "locked" : ""));

  // A new password through the room's properties is kept the same way.
  a.SetRoomProperties({{"password", Value(changed)}});
  c.Settle();
  EXPECT_EQ(guest.room()->properties.at("password"), Value("locked"));
  auto& late = c.Connected("Deniz");
  late.JoinRoom("locked", secret);
  c.Settle();
  // The earlier password stops working as soon as the change is applied; members already inside
  // stay.
  EXPECT_EQ(c.Events<JoinFailedEvent>(late).size(), 1u);
  late.JoinRoom("locked", changed);
  c.Settle();
  EXPECT_TRUE(late.inRoom());

  // Without this check the loop below would pass on an empty list and prove nothing.
  ASSERT_FALSE(c.sent.empty());
  // Searches the raw frames and not the decoded events, so a password in a field that no client
  // exposes would be found as well.
  for (const auto& f : c.sent) {
    std::string_view bytes(reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size());
    EXPECT_EQ(bytes.find(secret), std::string_view::npos) << "sent to peer " << f.peer;
    EXPECT_EQ(bytes.find(changed), std::string_view::npos) << "sent to peer " << f.peer;
  }
}

TEST(RoomService, AnotherGameVersionIsRefusedWithItsCause) {
  Cluster c;
  auto& old = c.Connected("Ayla", "0.9");
  auto failed = c.Events<ConnectionFailedEvent>(old);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].cause, DisconnectCause::GameVersionMismatch);
  EXPECT_NE(failed[0].message.find("0.9"), std::string::npos) << failed[0].message;
  EXPECT_EQ(old.state(), ConnectionState::Disconnected);
  // The service drops the refused peer altogether, so it no longer counts as connected.
  EXPECT_EQ(c.service().peerCount(), 0u);
  auto& current = c.Connected("Bora", "1.0");
  EXPECT_EQ(c.Events<ConnectedEvent>(current).size(), 1u);
}

TEST(RoomService, TheLobbyListsRoomsAndFlagsTheOnesThatLeft) {
  Cluster c;
  auto& lobby = c.Connected("Lale");
  auto& outside = c.Connected("Oya");  // at the lobby level, not in the lobby
  ASSERT_TRUE(lobby.JoinLobby());
  c.Settle();
  EXPECT_EQ(c.Events<JoinedLobbyEvent>(lobby).size(), 1u);
  auto& a = c.Creator("Ayla", "first", GameRoom(4));
  c.Creator("Bora", "second", GameRoom(3));
  RoomOptions hidden = GameRoom();
  hidden.isVisible = false;
  c.Creator("Cem", "hidden", hidden);
  c.Joiner("Deniz", "second");

  // Three rooms exist, but the one created with isVisible false is not listed.
  ASSERT_EQ(lobby.roomList().size(), 2u);
  const RoomListEntry& second = lobby.roomList()[1];
  EXPECT_EQ(second.name, "second");
  EXPECT_EQ(second.playerCount, 2);
  EXPECT_EQ(second.maxPlayers, 3);
  EXPECT_EQ(second.properties.count("note"), 0u) << "only lobby keys are listed";
  EXPECT_EQ(second.properties.at("mode"), Value(int32_t{1}));

  c.ClearEvents();
  a.LeaveRoom();
  c.Settle();
  // Leaving may cause more than one list update, so the last one is examined.
  auto updates = c.Events<RoomListEvent>(lobby);
  ASSERT_FALSE(updates.empty());
  const auto& last = updates.back().rooms;
  auto first = std::find_if(last.begin(), last.end(), [](auto& r) { return r.name == "first"; });
  ASSERT_NE(first, last.end());
  // The event still carries the room, flagged as removed, so that a listener can tell which one
  // went; the client's own list below has already dropped it.
  EXPECT_TRUE(first->removed);
  ASSERT_EQ(lobby.roomList().size(), 1u);
  EXPECT_EQ(lobby.roomList()[0].name, "second");
  // Neither client is in the lobby: Oya never joined it, and Ayla only returned to the level
  // outside it on leaving the room.
  EXPECT_TRUE(c.Events<RoomListEvent>(outside).empty());
  EXPECT_TRUE(c.Events<RoomListEvent>(a).empty());
}

TEST(RoomService, LateJoinersFindTheMastersScene) {
  Cluster c;
  auto& a = c.Creator("Ayla", "r");
  auto& b = c.Joiner("Bora", "r");
  EXPECT_EQ(b.room()->scene, kNoScene);
  // The client itself turns this down, so nothing has to come back from the service.
  EXPECT_FALSE(b.SetScene(2)) << "only the master sets the scene";
  ASSERT_TRUE(a.SetScene(3));
  c.Settle();
  auto scene = c.Events<SceneChangedEvent>(b);
  ASSERT_EQ(scene.size(), 1u);
  EXPECT_EQ(scene[0].scene, 3);
  EXPECT_EQ(scene[0].stamp, (Stamp{1, true}));
  // The master gets no event for its own scene change, so whatever should follow from it must be
  // started where SetScene is called.
  EXPECT_TRUE(c.Events<SceneChangedEvent>(a).empty());
  auto& late = c.Joiner("Cem", "r");
  EXPECT_EQ(late.room()->scene, 3);
}

TEST(RoomService, SpawnAndDestroyAreCheckedAgainstOwnerAndRange) {
  Cluster c;
  auto& a = c.Creator("Ayla", "r");
  auto& b = c.Joiner("Bora", "r");
  // Sets up one room object, 500, and one object of Bora's, 2001. The cases below collide with
  // these or stay clear of them.
  a.Spawn("Enemy", Vec3{}, math::Identity(), {500}, true);
  b.Spawn("Player", Vec3{}, math::Identity(), {2001}, false);
  c.Settle();
  c.ClearEvents();
  struct Case {
    const char* name;
    std::vector<int32_t> ids;
    bool roomOwned;
    ErrorCode code;
  };
  // Bora is actor 2 and may use ids from 2001 on. 1001 lies in actor 1's range, 600 in the room's
  // range below 1000, and 2000 is the base that no object may use.
  const Case cases[] = {
      {"room object by a guest", {501}, true, ErrorCode::NotMaster},
      {"another actor's range", {1001}, false, ErrorCode::ViewIdInvalid},
      {"the room's range", {600}, false, ErrorCode::ViewIdInvalid},
      {"the zero of the range", {2000}, false, ErrorCode::ViewIdInvalid},
      {"repeated id", {2002, 2002}, false, ErrorCode::ViewIdInvalid},
      {"id in use", {2001}, false, ErrorCode::ViewIdInUse},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    c.ClearEvents();
    b.Spawn("Player", Vec3{}, math::Identity(), k.ids, k.roomOwned);
    c.Settle();
    auto refused = c.Events<RefusedEvent>(b);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].op, MessageKind::Spawn);
    EXPECT_EQ(refused[0].code, k.code) << refused[0].message;
    // A refused spawn must not reach the other members, not even for a moment.
    EXPECT_TRUE(c.Events<SpawnedEvent>(a).empty());
  }
  c.ClearEvents();
  // 500 exists but belongs to the room, which a guest may not touch; 777 was never spawned. The
  // two therefore fail with different codes.
  b.Destroy(500);
  b.Destroy(777);
  c.Settle();
  auto refused = c.Events<RefusedEvent>(b);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].code, ErrorCode::NotOwner);
  EXPECT_EQ(refused[1].code, ErrorCode::NoSuchObject);
  EXPECT_TRUE(c.Events<DestroyedEvent>(a).empty());
  // The master may remove a player's object.
  a.Destroy(2001);
  c.Settle();
  ASSERT_EQ(c.Events<DestroyedEvent>(b).size(), 1u);
  // The stamp names who destroyed the object, actor 1 as master, and not who owned it.
  EXPECT_EQ(c.Events<DestroyedEvent>(b)[0].stamp, (Stamp{1, true}));
}

TEST(RoomService, SerializationStreamsReachTheOthersOnly) {
  Cluster c;
  auto& a = c.Creator("Ayla", "r");
  auto& b = c.Joiner("Bora", "r");
  auto& d = c.Joiner("Cem", "r");
  // The loop number goes into x, so the third stream must arrive with x equal to 2. That shows the
  // updates come in order and none is merged away.
  for (int i = 0; i < 3; ++i)
    a.Serialize(1001, {Value(Vec3{static_cast<float>(i), 0, 0}), Value(math::Identity())});
  c.Settle();
  EXPECT_TRUE(c.Events<SerializationEvent>(a).empty());
  for (auto* who : {&b, &d}) {
    auto s = c.Events<SerializationEvent>(*who);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[2].senderActor, 1);
    EXPECT_EQ(s[2].viewId, 1001);
    EXPECT_EQ(s[2].values[0], Value(Vec3{2, 0, 0}));
  }
  // Streams are not kept for late joiners.
  auto& late = c.Joiner("Deniz", "r");
  EXPECT_TRUE(c.Events<SerializationEvent>(late).empty());
}

TEST(RoomService, PingMeasuresTheRoundTrip) {
  MemoryLinkOptions link;
  // The delay applies in each direction: 0.05 s out and 0.05 s back make 0.1 s, the 100 ms
  // expected below. The tolerance accepts 85 to 115 ms.
  link.latency = 0.05;
  Cluster c(test::TestConfig(), link);
  auto& a = c.Connected("Ayla");
  ASSERT_TRUE(a.Ping());
  c.Settle(0.01);
  auto pongs = c.Events<PingResultEvent>(a);
  ASSERT_EQ(pongs.size(), 1u);
  EXPECT_NEAR(pongs[0].roundTripMs, 100.0, 15.0);
}

TEST(RoomService, DisconnectingLeavesTheRoomForTheOthers) {
  Cluster c;
  auto& a = c.Creator("Ayla", "r");
  auto& b = c.Joiner("Bora", "r");
  b.Spawn("Player", Vec3{}, math::Identity(), {2001}, false);
  c.Settle();
  c.ClearEvents();
  // Disconnects without leaving the room first. The service must still take the member out and
  // pass the master role on.
  a.Disconnect();
  c.Settle();
  auto ended = c.Events<DisconnectedEvent>(a);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].cause, DisconnectCause::ClientRequest);
  EXPECT_EQ(c.Events<MasterSwitchedEvent>(b).size(), 1u);
  EXPECT_TRUE(b.isMaster());
  b.Disconnect();
  c.Settle();
  // Bora was the last member, so the room ends with that connection too.
  EXPECT_EQ(c.service().roomCount(), 0u);
  EXPECT_EQ(c.service().peerCount(), 0u);
  // Connecting again at once works.
  EXPECT_TRUE(a.Connect("1.0", "Ayla"));
  c.Settle();
  EXPECT_TRUE(a.connected());
}

/// An output that keeps what each peer was sent, and claims as much held by a peer's
/// transport as the test says.
class RecordingOutput final : public ServiceOutput {
 public:
  // Copies the bytes, because a span does not own them and the service may reuse its buffer after
  // the call.
  void Send(PeerId peer, Channel, std::span<const uint8_t> bytes) override {
    frames[peer].emplace_back(bytes.begin(), bytes.end());
  }
  void SendToEach(std::span<const PeerId> peers, Channel channel,
                  std::span<const uint8_t> bytes) override {
    // Notes the number of recipients before handing on to Send, so a shared send shows up both
    // here and in each peer's frames. A shared send to a single peer is recorded as 1.
    shared.push_back(peers.size());
    for (PeerId peer : peers) Send(peer, channel, bytes);
  }
  void DisconnectPeer(PeerId, DisconnectCause) override {}
  // Reports only what the test has put into onWire, and 0 for other peers. Send does not add to
  // it, so a window fills only when a test says so.
  size_t QueuedBytes(PeerId peer) const override {
    auto it = onWire.find(peer);
    return it == onWire.end() ? 0 : it->second;
  }
  /// The methods of the calls `peer` was sent, in order.
  std::vector<std::string> Calls(PeerId peer) const {
    std::vector<std::string> methods;
    // Looks the peer up with find, since indexing would insert an entry and is not possible in a
    // const method. A peer that was sent nothing gives an empty list.
    if (auto it = frames.find(peer); it != frames.end())
      for (const auto& f : it->second) {
        Decoded d = Decode(f);
        // Frames that hold something other than a call, such as join replies, are skipped.
        if (auto* call = std::get_if<msg::RpcEvent>(&d.message)) methods.push_back(call->method);
      }
    return methods;
  }

  std::map<PeerId, std::vector<std::vector<uint8_t>>> frames;
  std::vector<size_t> shared;  ///< recipients of each shared send
  std::map<PeerId, size_t> onWire;
};

template <class M>
void Say(RoomService& service, PeerId peer, const M& message) {
  // Encodes the message and hands it straight to the service on the channel its kind uses, with no
  // client or transport between. The function returns void because ASSERT_TRUE needs that; a
  // failure ends only this helper and not the calling test.
  std::vector<uint8_t> frame;
  std::string error;
  ASSERT_TRUE(Encode(message, frame, error)) << error;
  service.OnReceive(peer, ChannelFor(M::kKind), frame);
}

// A peer that connects and says hello under `name`.
void Greet(RoomService& service, PeerId peer, const std::string& name) {
  // The service must know the peer before its first frame arrives, so this comes ahead of the
  // hello.
  service.OnPeerConnected(peer);
  Say(service, peer, msg::Hello{"1.0", name});
}

TEST(RoomService, ACallGoesAsOneCopyToTheMembersThatMayTakeItAndWaitsForTheOthers) {
  RecordingOutput out;
  ServiceConfig config;
  // A small window, so that the 5000 bytes claimed below are clearly over it.
  config.limits.transportWindowBytes = 1000;
  RoomService service(config, out);
  service.Update(1);
  const PeerId a = 1, b = 2, d = 3;
  for (PeerId p : {a, b, d}) Greet(service, p, "p" + std::to_string(p));
  Say(service, a, msg::CreateRoom{"r", GameRoom(), {}});
  for (PeerId p : {b, d}) Say(service, p, msg::JoinRoom{"r", "", {}});

  // Forgets the shared sends made while the room was filling, so the sizes below belong to the
  // calls alone.
  out.shared.clear();
  Say(service, a, msg::Rpc{5, "UpdateCurrentDay", {Value(int32_t{1})}, RpcTarget::All});
  // One send with two recipients: the three members less the caller.
  EXPECT_EQ(out.shared, (std::vector<size_t>{2}));
  // A member whose transport holds more than its window gets its calls later, in order.
  out.onWire[d] = 5000;
  Say(service, a, msg::Rpc{5, "StopCinematic", {Value(true)}, RpcTarget::All});
  Say(service, a, msg::Rpc{5, "CreatePlayers", {}, RpcTarget::AllBuffered});
  EXPECT_EQ(out.Calls(b),
            (std::vector<std::string>{"UpdateCurrentDay", "StopCinematic", "CreatePlayers"}));
  EXPECT_EQ(out.Calls(d), (std::vector<std::string>{"UpdateCurrentDay"}));
  // While the third member is held back, the two later calls go out to one recipient each, giving
  // 2, 1, 1.
  EXPECT_EQ(out.shared, (std::vector<size_t>{2, 1, 1}));
  // The two calls held back wait in the service's own queue for that peer, not in the transport.
  EXPECT_GT(service.queuedBytes(d), 0u);
  out.onWire[d] = 0;
  // Emptying the transport sends nothing by itself; the waiting calls go out on the next update.
  service.Update(1.1);
  EXPECT_EQ(out.Calls(d), out.Calls(b));
  // The delayed frame is byte for byte the one the other member got earlier, so waiting does not
  // change a call.
  EXPECT_EQ(out.frames[d].back(), out.frames[b].back());
  EXPECT_EQ(service.queuedBytes(d), 0u);
  EXPECT_TRUE(out.Calls(a).empty());
}

TEST(RoomService, PeersWhoseIdsShareTheirLowBitsAreEachThemselves) {
  // With room for two peers the service indexes ids by their two low bits: 1, 5 and 9 share
  // an entry, and each must still be found as itself, also once another has left.
  RecordingOutput out;
  ServiceConfig config;
  config.limits.maxPeers = 2;
  RoomService service(config, out);
  service.Update(1);
  // In binary these are 0001, 0101 and 1001, all ending in 01, which is why they meet in one
  // entry.
  const PeerId a = 1, b = 5, late = 9;
  for (PeerId p : {a, b}) Greet(service, p, "p" + std::to_string(p));
  Say(service, a, msg::CreateRoom{"r", GameRoom(), {}});
  Say(service, b, msg::JoinRoom{"r", "", {}});
  Say(service, b, msg::Rpc{5, "Interact", {}, RpcTarget::All});
  Say(service, a, msg::Rpc{5, "StopCinematic", {}, RpcTarget::All});
  // Each of the two gets only the other's call. Had one id been taken for the other, a call would
  // have gone back to its sender.
  EXPECT_EQ(out.Calls(a), (std::vector<std::string>{"Interact"}));
  EXPECT_EQ(out.Calls(b), (std::vector<std::string>{"StopCinematic"}));

  service.OnPeerDisconnected(a);
  EXPECT_EQ(service.stats(a), nullptr);
  // Removing one peer from the shared entry must not cut off the other one held there.
  ASSERT_NE(service.stats(b), nullptr);
  // What the gone peer's id sends is not taken for the one that stays.
  Say(service, a, msg::Rpc{5, "Interact", {}, RpcTarget::All});
  EXPECT_EQ(service.stats(b)->malformed, 0);
  // Only two peers are allowed, so this one gets in only because the first one's place was given
  // up.
  Greet(service, late, "late");
  Say(service, late, msg::JoinRoom{"r", "", {}});
  Say(service, b, msg::Rpc{5, "UpdateCurrentDay", {}, RpcTarget::All});
  // The earlier calls were plain ones and are not replayed, so the newcomer has just the call sent
  // after it joined.
  EXPECT_EQ(out.Calls(late), (std::vector<std::string>{"UpdateCurrentDay"}));
  EXPECT_EQ(service.peerCount(), 2u);
}

}  // namespace
}  // namespace hollow::net
