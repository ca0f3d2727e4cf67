/*
 * Drives a client's room connection through connecting, creating, joining and leaving rooms, and
 * checks both the events it hands out and the room state visible beside them. Some tests use a
 * local transport, where one flush and one poll bring the answer; others use an in-memory hub with
 * a hand-driven server, or a cluster of clients around one service. Poll takes in what has
 * arrived, while NextEvent hands events out one at a time and moves the visible room along with
 * them. The last two tests depend on that difference.
 */
#include "platform/net/RoomConnection.h"

#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "platform/net/LocalTransport.h"

namespace hollow::net {
namespace {

// Takes every waiting event at once, which leaves the room as it is after the last one. Tests that
// need the state at each event call NextEvent themselves.
std::vector<NetEvent> Drain(RoomConnection& c) {
  std::vector<NetEvent> out;
  NetEvent e;
  while (c.NextEvent(e)) out.push_back(std::move(e));
  return out;
}

template <class E>
size_t CountOf(const std::vector<NetEvent>& events) {
  size_t n = 0;
  for (const auto& e : events) n += std::holds_alternative<E>(e);
  return n;
}

/// One flush and one poll: what "at once" means for the game loop.
std::vector<NetEvent> Step(RoomConnection& c) {
  // Flushed first, so that the answer to a request made just before can already be read by the
  // poll.
  c.Flush();
  c.Poll(0);
  return Drain(c);
}

RoomOptions OfflineRoom() {
  RoomOptions o;
  o.maxPlayers = 1;
  o.customProperties = {{"map", Value(int32_t{3})},
                        {"private", Value("a")},
                        {"password", Value("a")},
                        {"GameStarted", Value(false)},
                        {"mode", Value(int32_t{3})}};
  o.lobbyKeys = {"map", "password", "private", "GameStarted", "mode"};
  return o;
}

TEST(RoomConnection, OfflineRoomOperationsCompleteAtOnce) {
  RoomConnection c(std::make_unique<LocalTransport>());
  ASSERT_TRUE(c.Connect("1.0", "Ayla"));
  auto connected = Step(c);
  ASSERT_EQ(connected.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<ConnectedEvent>(connected[0]));

  ASSERT_TRUE(c.CreateRoom("roomlocaloffline", OfflineRoom()));
  auto created = Step(c);
  // The count is asserted before indexing. The order matters too: the creator hears that the room
  // exists before it hears that it has joined, and a swapped pair would make std::get throw.
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(std::get<CreatedEvent>(created[0]).room, "roomlocaloffline");
  EXPECT_EQ(std::get<JoinedEvent>(created[1]).localActor, 1);
  ASSERT_TRUE(c.inRoom());
  EXPECT_TRUE(c.isMaster());
  EXPECT_EQ(c.room()->maxPlayers, 1);
  EXPECT_EQ(c.room()->properties.at("mode"), Value(int32_t{3}));
  EXPECT_EQ(c.room()->properties.at("map"), Value(int32_t{3}));

  ASSERT_TRUE(c.SetLocalPlayerProperties({{"isLive", Value(true)}}));
  auto changed = Step(c);
  ASSERT_EQ(CountOf<PlayerPropertiesChangedEvent>(changed), 1u);
  EXPECT_EQ(c.localProperties().at("isLive"), Value(true));

  // A headless game runs faster than real time: far more than a networked client may
  // send in a second, sent at once, is no flood for its own offline room.
  for (int i = 0; i < 1200; ++i) {
    // Alternates between two values, so each call is a real change and not a repeat. In total 1200
    // times 1000 characters are sent.
    ASSERT_TRUE(
        c.SetLocalPlayerProperties({{"note", Value(std::string(1000, i % 2 ? 'a' : 'b'))}}));
    Step(c);
  }
  EXPECT_TRUE(c.inRoom());
}

TEST(RoomConnection, SwitchingToOfflineRightAfterADisconnectWorks) {
  test::Cluster cluster;
  auto& c = cluster.Creator("Ayla", "online");
  // The transport can be replaced only while disconnected; the refusal must leave the running
  // connection as it is.
  EXPECT_FALSE(c.SetTransport(std::make_unique<LocalTransport>())) << "still connected";
  c.Disconnect();
  ASSERT_TRUE(c.SetTransport(std::make_unique<LocalTransport>()));
  ASSERT_TRUE(c.Connect("1.0", "Ayla"));
  Step(c);
  ASSERT_TRUE(c.CreateRoom("roomlocaloffline", OfflineRoom()));
  Step(c);
  EXPECT_TRUE(c.inRoom());
  cluster.Settle();
  // The online room lost its only player, so the service drops it once it has seen the disconnect.
  // The offline room lives in the local transport and is not counted here.
  EXPECT_EQ(cluster.service().roomCount(), 0u);
}

TEST(RoomConnection, OperationsOutsideTheirStateAreNotSent) {
  RoomConnection c(std::make_unique<LocalTransport>());
  struct Case {
    const char* name;
    bool taken;
  };
  // The calls run in order while the array is being built, so all of them have been made before
  // the first result is checked.
  const Case disconnected[] = {
      {"join lobby", c.JoinLobby()},
      {"create room", c.CreateRoom("r", {})},
      {"join room", c.JoinRoom("r")},
      {"leave room", c.LeaveRoom()},
      {"room properties", c.SetRoomProperties({{"a", Value(1)}})},
      {"another player's properties", c.SetPlayerProperties(2, {{"a", Value(1)}})},
      {"remote call", c.Rpc(5, "m", {}, RpcTarget::All)},
      {"spawn", c.Spawn("Player", Vec3{}, math::Identity(), {1001}, false)},
      {"destroy", c.Destroy(1001)},
      {"scene", c.SetScene(2)},
      {"serialize", c.Serialize(1001, {})},
      {"ping", c.Ping()},
  };
  for (const auto& k : disconnected) {
    EXPECT_FALSE(k.taken) << k.name;
  }
  EXPECT_FALSE(c.lastError().empty());
  // 0 stands for "no id": outside a room there is no actor number to allocate under.
  EXPECT_EQ(c.AllocateViewId(false), 0);
  // The local table is kept for the next room.
  EXPECT_TRUE(c.SetLocalPlayerProperties({{"PlayerSkin", Value(2)}}));
  ASSERT_TRUE(c.Connect("1.0", "Ayla"));
  // The first connect has already begun, so a second one is refused even before any event has come
  // in.
  EXPECT_FALSE(c.Connect("1.0", "Ayla"));
  Step(c);
  c.CreateRoom("r", {});
  Step(c);
  ASSERT_TRUE(c.inRoom());
  EXPECT_EQ(c.player(1)->properties.at("PlayerSkin"), Value(2));
}

TEST(RoomConnection, ValuesThatCannotTravelAreRefusedLocally) {
  RoomConnection c(std::make_unique<LocalTransport>());
  c.Connect("1.0", "Ayla");
  Step(c);
  c.CreateRoom("r", {});
  Step(c);
  EXPECT_FALSE(c.Rpc(5, "SetTakeRPC", {Value(ObjectRef())}, RpcTarget::AllBuffered));
  EXPECT_NE(c.lastError().find("reference"), std::string::npos) << c.lastError();
  EXPECT_FALSE(c.SetRoomProperties({{"holder", Value(Ref<Component>())}}));
  // The byte 0xFF never occurs in valid UTF-8, so this string cannot be sent as text.
  EXPECT_FALSE(c.SetLocalPlayerProperties({{"bad", Value(std::string("\xFF"))}}));
  // No event at all: the refused calls sent nothing that could be answered, and they did not cost
  // the connection either.
  EXPECT_TRUE(Step(c).empty());
}

TEST(RoomConnection, ViewIdsSkipThoseInUse) {
  RoomConnection c(std::make_unique<LocalTransport>());
  c.Connect("1.0", "Ayla");
  Step(c);
  c.CreateRoom("r", {});
  Step(c);
  ASSERT_TRUE(c.Spawn("Player", Vec3{}, math::Identity(), {1001, 1002}, false));
  // 1001 and 1002 count as used as soon as the spawn is requested; no step has run in between.
  EXPECT_EQ(c.AllocateViewId(false), 1003);
  EXPECT_EQ(c.AllocateViewId(true), kFirstRoomObjectViewId);
  ASSERT_TRUE(c.Spawn("Enemy", Vec3{}, math::Identity(), {501}, true));
  EXPECT_EQ(c.AllocateViewId(true), 502);
  // Names only the first id, but frees the object's second one, 1002, as well.
  c.Destroy(1001);
  // Hands out 1004 to 1999 before any freed id is used again, although 1001 is already free. Only
  // after 1999 does the search start over.
  for (int i = 1004; i < 2000; ++i) EXPECT_EQ(c.AllocateViewId(false), i);
  EXPECT_EQ(c.AllocateViewId(false), 1001) << "wraps to the freed id";
  EXPECT_EQ(c.AllocateViewId(false), 1002) << "freed with its object";
  EXPECT_TRUE(Step(c).empty());
}

TEST(RoomConnection, AnUnreachableServerFailsTheConnection) {
  MemoryHub hub;
  // Nobody listens on this hub. Connect still returns true, since it only starts the attempt; the
  // failure arrives later as an event.
  RoomConnection c(hub.NewClient());
  ASSERT_TRUE(c.Connect("1.0", "Ayla"));
  auto events = Step(c);
  ASSERT_EQ(events.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<ConnectionFailedEvent>(events[0]));
  EXPECT_EQ(std::get<ConnectionFailedEvent>(events[0]).cause, DisconnectCause::CouldNotConnect);
  EXPECT_EQ(c.state(), ConnectionState::Disconnected);
}

TEST(RoomConnection, GarbageFromTheServerIsDroppedAndCounted) {
  MemoryHub hub;
  auto server = hub.Listen();
  RoomConnection c(hub.NewClient());
  c.Connect("1.0", "Ayla");
  std::vector<TransportEvent> in;
  // The client has to poll first: that brings up the connection and sends its hello, so the
  // server's poll then finds two events.
  c.Poll(0);
  server->Poll(0, in);
  ASSERT_EQ(in.size(), 2u);  // connected, hello
  PeerId peer = in[0].peer;
  auto send = [&](const auto& m) {
    std::vector<uint8_t> f;
    std::string error;
    ASSERT_TRUE(Encode(m, f, error));
    server->Send(peer, Channel::Reliable, f);
  };
  send(msg::Welcome{"Ayla"});
  // An empty frame, a lone version byte, a Joined with an unreadable body, and a Hello, which is a
  // message for servers and not for clients.
  const std::vector<uint8_t> garbage[] = {
      {},
      {kProtocolVersion},
      {kProtocolVersion, static_cast<uint8_t>(MessageKind::Joined), 1, 0, 0, 0, 0xFF, 0xFF, 0xFF},
      {kProtocolVersion, static_cast<uint8_t>(MessageKind::Hello), 0, 0},
  };
  for (const auto& g : garbage) server->Send(peer, Channel::Reliable, g);
  // A valid message behind the garbage shows that the connection survived it and still reads in
  // order.
  send(msg::JoinedLobby{});
  c.Poll(0);
  auto events = Drain(c);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<ConnectedEvent>(events[0]));
  EXPECT_TRUE(std::holds_alternative<JoinedLobbyEvent>(events[1]));
  EXPECT_EQ(c.malformedCount(), 4);
  EXPECT_EQ(c.state(), ConnectionState::InLobby);
}

/// Moves the service and every client but `idle` on until nothing more comes; what
/// `idle` is sent waits for it, unread.
void SettleWithout(test::Cluster& cluster, const RoomConnection& idle) {
  // Runs a fixed 20 steps of 0.01 s on the hub's clock instead of testing for silence.
  for (int step = 0; step < 20; ++step) {
    // The idle client is flushed too, so its own requests still reach the service; only its
    // reading is held back.
    for (auto& c : cluster.clients) c->Flush();
    cluster.host->Pump(0);
    cluster.hub.Advance(0.01);
    cluster.host->Pump(0);
    for (size_t i = 0; i < cluster.clients.size(); ++i) {
      if (cluster.clients[i].get() == &idle) continue;
      cluster.clients[i]->Poll(0);
      NetEvent e;
      while (cluster.clients[i]->NextEvent(e)) cluster.events[i].push_back(std::move(e));
    }
  }
}

/// While the host reads nothing, a guest joins, the host sets "Day", the guest gets ready
/// and leaves: the host's next poll reads all of it at once.
RoomConnection& GuestComesAndGoesInOneBatch(test::Cluster& cluster) {
  RoomConnection& host = cluster.Creator("Host", "r");
  RoomConnection& guest = cluster.Connected("Guest");
  EXPECT_TRUE(guest.JoinRoom("r"));
  // Settling after each action makes the service handle them one by one, which fixes the order of
  // what waits for the host.
  SettleWithout(cluster, host);
  EXPECT_TRUE(host.SetRoomProperties({{"Day", Value(2)}}));
  SettleWithout(cluster, host);
  EXPECT_TRUE(guest.SetLocalPlayerProperties({{"isReady", Value(true)}}));
  SettleWithout(cluster, host);
  EXPECT_TRUE(guest.LeaveRoom());
  SettleWithout(cluster, host);
  // Reads the whole batch but takes no event out, so the caller decides when each one is handed
  // over.
  host.Poll(0);
  return host;
}

// What a handler of each event would see of the room.
std::string Seen(const RoomConnection& c, const NetEvent& e) {
  std::string line = std::holds_alternative<PlayerEnteredEvent>(e)             ? "entered"
                     : std::holds_alternative<RoomPropertiesChangedEvent>(e)   ? "room props"
                     : std::holds_alternative<PlayerPropertiesChangedEvent>(e) ? "player props"
                     : std::holds_alternative<PlayerLeftEvent>(e)              ? "left"
                     : std::holds_alternative<LeftRoomEvent>(e)                ? "left room"
                     : std::holds_alternative<ConnectedEvent>(e)               ? "connected"
                                                                               : "other";
  if (!c.inRoom()) return line + ": not in a room";
  line += ": " + std::to_string(c.players().size()) + " players";
  // The host created the room and is actor 1, so the first guest to join is actor 2.
  const PlayerInfo* guest = c.player(2);
  line += guest ? ", guest " + guest->nickname : ", no guest";
  if (guest && guest->properties.count("isReady")) line += " ready";
  auto day = c.room()->properties.find("Day");
  if (day != c.room()->properties.end()) line += ", day " + day->second.describe();
  return line;
}

TEST(RoomConnection, EachEventSeesTheRoomAsItWasAtThatEvent) {
  test::Cluster cluster;
  RoomConnection& host = GuestComesAndGoesInOneBatch(cluster);
  std::vector<std::string> seen;
  // Looks at the room between two events. Had all been drained first, each line would show the
  // final state, one player and no guest.
  NetEvent e;
  while (host.NextEvent(e)) seen.push_back(Seen(host, e));
  EXPECT_EQ(seen, (std::vector<std::string>{"entered: 2 players, guest Guest",
                                            "room props: 2 players, guest Guest, day 2",
                                            "player props: 2 players, guest Guest ready, day 2",
                                            "left: 1 players, no guest, day 2"}));
}

TEST(RoomConnection, LeavingFromAHandlerDropsWhatTheOldRoomStillHadToSay) {
  test::Cluster cluster;
  RoomConnection& host = GuestComesAndGoesInOneBatch(cluster);
  NetEvent e;
  // Takes only the first of the four waiting events, as a handler would, and leaves while the
  // other three are still queued.
  ASSERT_TRUE(host.NextEvent(e));
  ASSERT_TRUE(std::holds_alternative<PlayerEnteredEvent>(e));
  ASSERT_TRUE(host.LeaveRoom());
  std::vector<std::string> seen;
  // Several rounds are needed because the request goes out in one, and the service's answer,
  // brought by the settling, is read in the next.
  for (int step = 0; step < 5; ++step) {
    for (NetEvent& ev : Step(host)) seen.push_back(Seen(host, ev));
    SettleWithout(cluster, host);
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"left room: not in a room", "connected: not in a room"}));
}

}  // namespace
}  // namespace hollow::net
