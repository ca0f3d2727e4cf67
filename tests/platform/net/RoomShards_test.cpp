// Room services that list their rooms together through one directory: one lobby over
// both, creations placed by load, joins sent to the holder, the client's move.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/net/LocalDirectory.h"
#include "platform/net/MemoryHub.h"
#include "platform/net/NetCallbacks.h"
#include "platform/net/NetClient.h"
#include "platform/net/RoomConnection.h"
#include "platform/net/ServiceHost.h"

namespace hollow::net {
namespace {

/// Two shards, each a service on its own memory network, sharing one directory on the
/// networks' clock; clients move between them through the dialer.
class Shards {
 public:
  explicit Shards(int count = 2) : directory_(5.0, [this] { return now; }) {
    for (int i = 0; i < count; ++i) {
      auto s = std::make_unique<Shard>();
      s->address = "127.0.0.1:" + std::to_string(7000 + i);
      s->host = std::make_unique<ServiceHost>(s->hub.Listen(), test::TestConfig(), &log);
      s->host->service().UseDirectory(&directory_, s->address);
      shards_.push_back(std::move(s));
    }
    dialer = [this](const std::string& address) -> std::unique_ptr<ClientTransport> {
      for (auto& s : shards_)
        if (s->address == address && s->host) return s->hub.NewClient();
      return nullptr;
    };
    Run(0.5);
  }

  RoomService& service(int shard) { return shards_[shard]->host->service(); }
  const std::string& address(int shard) const { return shards_[shard]->address; }
  LocalDirectory& directory() { return directory_; }
  /// The shard goes away without a word: it stops publishing and answering.
  void Stop(int shard) { shards_[shard]->host.reset(); }

  /// A client connected to `shard`, at the lobby level.
  RoomConnection& Connected(int shard, const std::string& nickname) {
    clients_.push_back(std::make_unique<RoomConnection>(shards_[shard]->hub.NewClient()));
    events_.emplace_back();
    RoomConnection& c = *clients_.back();
    c.SetDialer(dialer);
    EXPECT_TRUE(c.Connect("1.0", nickname));
    Run(0.1);
    EXPECT_TRUE(c.connected()) << nickname;
    return c;
  }

  /// Moves every network and the directory's clock on, `seconds` in steps of 10 ms.
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += 0.01) {
      for (auto& c : clients_) c->Flush();
      for (auto& s : shards_)
        if (s->host) s->host->Pump(0);
      for (auto& s : shards_) s->hub.Advance(0.01);
      now += 0.01;
      for (auto& s : shards_)
        if (s->host) s->host->Pump(0);
      if (onStep) onStep();
      for (size_t i = 0; i < clients_.size(); ++i) {
        clients_[i]->Poll(0);
        NetEvent e;
        while (clients_[i]->NextEvent(e)) events_[i].push_back(std::move(e));
      }
    }
  }

  std::vector<NetEvent>& EventsOf(const RoomConnection& c) {
    for (size_t i = 0; i < clients_.size(); ++i)
      if (clients_[i].get() == &c) return events_[i];
    ADD_FAILURE() << "not a client here";
    return events_[0];
  }
  template <class E>
  std::vector<E> Events(const RoomConnection& c) {
    std::vector<E> out;
    for (const auto& e : EventsOf(c))
      if (auto* p = std::get_if<E>(&e)) out.push_back(*p);
    return out;
  }
  /// The index of each event's type, in order: what the behaviours would be called with.
  std::vector<size_t> Kinds(const RoomConnection& c) {
    std::vector<size_t> out;
    for (const auto& e : EventsOf(c)) out.push_back(e.index());
    return out;
  }

  /// A new client end on `shard`'s network.
  std::unique_ptr<ClientTransport> NewClient(int shard) { return shards_[shard]->hub.NewClient(); }

  double now = 0;
  Log log;
  RoomConnection::Dialer dialer;
  std::function<void()> onStep;  ///< runs once a step, e.g. a World's frame

 private:
  struct Shard {
    MemoryHub hub;
    std::unique_ptr<ServiceHost> host;
    std::string address;
  };
  LocalDirectory directory_;
  std::vector<std::unique_ptr<Shard>> shards_;
  std::vector<std::unique_ptr<RoomConnection>> clients_;
  std::vector<std::vector<NetEvent>> events_;
};

template <class E>
size_t KindOf() {
  return NetEvent(E{}).index();
}

std::vector<std::string> Names(const std::vector<RoomListEntry>& rooms) {
  std::vector<std::string> out;
  for (const auto& r : rooms) out.push_back(r.name);
  std::sort(out.begin(), out.end());
  return out;
}

RoomOptions Listed(int32_t mode) {
  RoomOptions o;
  o.maxPlayers = 4;
  o.customProperties = {{"mode", Value(mode)}};
  o.lobbyKeys = {"mode"};
  return o;
}

TEST(RoomShards, EitherShardsLobbyListsTheRoomsOfBoth) {
  Shards s;
  // The first creator is alone on shard 0, so its room goes to the emptier shard 1;
  // after that the shards weigh the same and the second room stays where it is asked.
  RoomConnection& ayla = s.Connected(0, "Ayla");
  s.Run(0.5);  // the shards have published their load
  ASSERT_TRUE(ayla.CreateRoom("crypt", Listed(1)));
  s.Run(0.5);
  ASSERT_TRUE(ayla.inRoom());
  RoomConnection& bora = s.Connected(0, "Bora");
  s.Run(0.5);
  ASSERT_TRUE(bora.CreateRoom("attic", Listed(2)));
  s.Run(0.5);
  ASSERT_TRUE(bora.inRoom());
  EXPECT_EQ(s.service(0).roomCount(), 1u);
  EXPECT_EQ(s.service(1).roomCount(), 1u);
  EXPECT_EQ(s.directory().HolderOf("crypt"), s.address(1));
  EXPECT_EQ(s.directory().HolderOf("attic"), s.address(0));

  RoomConnection& onFirst = s.Connected(0, "Cem");
  RoomConnection& onSecond = s.Connected(1, "Deniz");
  ASSERT_TRUE(onFirst.JoinLobby());
  ASSERT_TRUE(onSecond.JoinLobby());
  s.Run(0.5);
  const std::vector<std::string> both{"attic", "crypt"};
  EXPECT_EQ(Names(onFirst.roomList()), both);
  EXPECT_EQ(Names(onSecond.roomList()), both);
  for (const auto& r : onFirst.roomList()) {
    EXPECT_EQ(r.playerCount, 1) << r.name;
    EXPECT_EQ(r.maxPlayers, 4) << r.name;
    EXPECT_EQ(r.properties.at("mode"), Value(int32_t{r.name == "crypt" ? 1 : 2})) << r.name;
  }

  // A change on one shard reaches the lobby of the other, and so does a room's end.
  ASSERT_TRUE(ayla.LeaveRoom());
  s.Run(1.0);
  EXPECT_EQ(Names(onFirst.roomList()), std::vector<std::string>{"attic"});
  EXPECT_EQ(Names(onSecond.roomList()), std::vector<std::string>{"attic"});
}

TEST(RoomShards, AJoinOfARoomOnTheOtherShardEndsInTheRoomWithItsMembers) {
  Shards s;
  RoomConnection& host = s.Connected(1, "Host");
  ASSERT_TRUE(host.CreateRoom("crypt", Listed(1)));
  s.Run(0.5);
  ASSERT_TRUE(host.inRoom());
  ASSERT_EQ(s.service(1).roomCount(), 1u);

  RoomConnection& guest = s.Connected(0, "Guest");
  ASSERT_TRUE(guest.JoinLobby());
  s.Run(0.5);
  ASSERT_EQ(Names(guest.roomList()), std::vector<std::string>{"crypt"});
  ASSERT_TRUE(guest.SetLocalPlayerProperties({{"skin", Value(int32_t{3})}}));
  ASSERT_TRUE(guest.JoinRoom("crypt"));
  s.Run(0.5);
  ASSERT_TRUE(guest.inRoom());
  EXPECT_FALSE(guest.moving());
  EXPECT_EQ(guest.room()->name, "crypt");
  EXPECT_EQ(guest.players().size(), 2u);
  EXPECT_EQ(guest.nickname(), "Guest");
  // The guest left shard 0 behind: shard 1 holds it now.
  EXPECT_EQ(s.service(0).peerCount(), 0u);
  EXPECT_EQ(s.service(1).peerCount(), 2u);
  const PlayerInfo* seen = host.player(guest.localActor());
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->nickname, "Guest");
  EXPECT_EQ(seen->properties.at("skin"), Value(int32_t{3}));

  // One connection as the guest saw it: the lobby, then the room; no second hello.
  EXPECT_EQ(s.Kinds(guest),
            (std::vector<size_t>{KindOf<ConnectedEvent>(), KindOf<JoinedLobbyEvent>(),
                                 KindOf<RoomListEvent>(), KindOf<JoinedEvent>()}));

  ASSERT_TRUE(host.Rpc(5, "GetMessage", {Value("merhaba")}, RpcTarget::All));
  ASSERT_TRUE(guest.Rpc(5, "Reply", {Value(int32_t{42})}, RpcTarget::All));
  s.Run(0.2);
  auto atGuest = s.Events<RpcReceivedEvent>(guest);
  auto atHost = s.Events<RpcReceivedEvent>(host);
  ASSERT_EQ(atGuest.size(), 1u);
  EXPECT_EQ(atGuest[0].method, "GetMessage");
  EXPECT_EQ(atGuest[0].stamp, (Stamp{host.localActor(), true}));
  ASSERT_EQ(atHost.size(), 1u);
  EXPECT_EQ(atHost[0].method, "Reply");
  EXPECT_EQ(atHost[0].stamp, (Stamp{guest.localActor(), false}));

  // Leaving returns the guest to the lobby level where it is now; that lobby lists all.
  ASSERT_TRUE(guest.LeaveRoom());
  s.Run(0.2);
  EXPECT_EQ(guest.state(), ConnectionState::ConnectedToMaster);
  ASSERT_TRUE(guest.JoinLobby());
  s.Run(0.5);
  EXPECT_EQ(Names(guest.roomList()), std::vector<std::string>{"crypt"});
  EXPECT_TRUE(s.Events<DisconnectedEvent>(guest).empty());
  EXPECT_EQ(s.Events<ConnectedEvent>(guest).size(), 2u);  // at the start and after leaving
}

TEST(RoomShards, AMovedCreationCallsBackAsACreationHere) {
  Shards s;
  RoomConnection& c = s.Connected(0, "Ayla");
  s.Run(0.5);  // the shards have published their load
  ASSERT_TRUE(c.CreateRoom("crypt", Listed(1)));
  s.Run(0.5);
  ASSERT_TRUE(c.inRoom());
  EXPECT_EQ(s.service(1).roomCount(), 1u) << "placed on the emptier shard";
  EXPECT_EQ(s.Kinds(c), (std::vector<size_t>{KindOf<ConnectedEvent>(), KindOf<CreatedEvent>(),
                                             KindOf<JoinedEvent>()}));
  EXPECT_EQ(s.directory().HolderOf("crypt"), s.address(1));
  EXPECT_TRUE(c.isMaster());
}

TEST(RoomShards, RoomNamesAreUniqueOverTheShards) {
  Shards s;
  RoomConnection& first = s.Connected(1, "Ayla");
  ASSERT_TRUE(first.CreateRoom("crypt", {}));
  s.Run(0.3);
  ASSERT_TRUE(first.inRoom());
  for (int shard : {0, 1}) {
    RoomConnection& again = s.Connected(shard, "Bora" + std::to_string(shard));
    ASSERT_TRUE(again.CreateRoom("crypt", {}));
    s.Run(0.3);
    EXPECT_FALSE(again.inRoom()) << "on shard " << shard;
    auto failed = s.Events<CreateFailedEvent>(again);
    ASSERT_EQ(failed.size(), 1u) << "on shard " << shard;
    EXPECT_EQ(failed[0].code, ErrorCode::RoomNameTaken);
  }
  // The name is free again once its room is gone.
  ASSERT_TRUE(first.LeaveRoom());
  s.Run(0.3);
  EXPECT_EQ(s.directory().HolderOf("crypt"), std::nullopt);
}

TEST(RoomShards, AFailedMoveReportsTheRequestFailedAndStaysConnected) {
  Shards s;
  RoomConnection& host = s.Connected(1, "Host");
  ASSERT_TRUE(host.CreateRoom("crypt", {}));
  s.Run(0.3);
  ASSERT_TRUE(host.inRoom());

  struct Case {
    const char* name;
    RoomConnection::Dialer dialer;
    const char* says;
  };
  const Case cases[] = {
      {"no way to reach the address", [](const std::string&) { return nullptr; }, "cannot reach"},
      {"nobody answers there",
       [](const std::string&) -> std::unique_ptr<ClientTransport> {
         static MemoryHub nowhere;  // no service listens on it
         return nowhere.NewClient();
       },
       "could not reach"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RoomConnection& guest = s.Connected(0, "Guest");
    guest.SetDialer(c.dialer);
    ASSERT_TRUE(guest.JoinLobby());
    s.Run(0.3);
    ASSERT_TRUE(guest.JoinRoom("crypt"));
    s.Run(0.5);
    auto failed = s.Events<JoinFailedEvent>(guest);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].code, ErrorCode::MoveFailed);
    EXPECT_NE(failed[0].message.find(c.says), std::string::npos) << failed[0].message;
    EXPECT_EQ(guest.state(), ConnectionState::InLobby);
    EXPECT_TRUE(s.Events<DisconnectedEvent>(guest).empty());
    // Still at home: a room there is made and joined as usual.
    guest.SetDialer(s.dialer);
    ASSERT_TRUE(guest.Ping());
    s.Run(0.1);
    EXPECT_EQ(s.Events<PingResultEvent>(guest).size(), 1u);
  }
}

TEST(RoomShards, AMoveThatIsNeverAnsweredFailsAfterItsTimeout) {
  Shards s;
  RoomConnection& host = s.Connected(1, "Host");
  ASSERT_TRUE(host.CreateRoom("crypt", {}));
  s.Run(0.3);
  RoomConnection& guest = s.Connected(0, "Guest");
  // A link whose far end never polls: connected, but no welcome ever comes.
  MemoryHub silent;
  auto deaf = silent.Listen();
  guest.SetDialer([&](const std::string&) { return silent.NewClient(); });
  ASSERT_TRUE(guest.JoinRoom("crypt"));
  s.Run(RoomConnection::kMoveTimeoutSeconds + 0.5);
  auto failed = s.Events<JoinFailedEvent>(guest);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].code, ErrorCode::MoveFailed);
  EXPECT_NE(failed[0].message.find("did not answer"), std::string::npos) << failed[0].message;
  EXPECT_EQ(guest.state(), ConnectionState::ConnectedToMaster);
  EXPECT_FALSE(guest.moving());
}

TEST(RoomShards, AShardThatStopsLeavesTheListWhenItsLeaseRunsOut) {
  Shards s;
  RoomConnection& host = s.Connected(1, "Host");
  ASSERT_TRUE(host.CreateRoom("crypt", Listed(1)));
  s.Run(0.3);
  RoomConnection& looker = s.Connected(0, "Looker");
  ASSERT_TRUE(looker.JoinLobby());
  s.Run(0.5);
  ASSERT_EQ(Names(looker.roomList()), std::vector<std::string>{"crypt"});
  s.Stop(1);
  s.Run(s.directory().leaseSeconds() - 1.0);
  EXPECT_EQ(Names(looker.roomList()), std::vector<std::string>{"crypt"}) << "the lease runs";
  s.Run(1.5);
  EXPECT_TRUE(looker.roomList().empty());
  // The name is free for the shards that remain.
  RoomConnection& again = s.Connected(0, "Again");
  ASSERT_TRUE(again.CreateRoom("crypt", {}));
  s.Run(0.3);
  EXPECT_TRUE(again.inRoom());
}

struct CallLog {
  std::vector<std::string> lines;
};

/// The callbacks a game's behaviour gets, in order.
class Listener : public Behaviour, public NetCallbacks {
  HOLLOW_COMPONENT(Listener, Behaviour)

 public:
  void OnConnectedToMaster() override { Write("connected"); }
  void OnJoinedLobby() override { Write("lobby"); }
  void OnCreatedRoom() override { Write("created"); }
  void OnCreateRoomFailed(ErrorCode code, const std::string&) override {
    Write(std::string("create failed ") + ErrorCodeName(code));
  }
  void OnJoinedRoom() override { Write("joined"); }
  void OnJoinRoomFailed(ErrorCode code, const std::string&) override {
    Write(std::string("join failed ") + ErrorCodeName(code));
  }
  void OnLeftRoom() override { Write("left"); }
  void OnDisconnected(DisconnectCause cause) override {
    Write(std::string("disconnected ") + CauseName(cause));
  }

 private:
  void Write(std::string line) { world()->state<CallLog>().lines.push_back(std::move(line)); }
};

HOLLOW_TYPE(Listener) {}

TEST(RoomShards, AGamesBehavioursSeeOneConnectionThroughMoves) {
  Shards s;
  RoomConnection& host = s.Connected(1, "Host");
  ASSERT_TRUE(host.CreateRoom("crypt", {}));
  s.Run(0.5);
  ASSERT_TRUE(host.inRoom());

  World world({"game"});
  world.CreateObject("Listener")->AddComponent<Listener>();
  NetClient& net = NetClient::Of(world);
  net.SetTransportFactory([&] { return s.NewClient(0); });
  net.SetDialer(s.dialer);
  s.onStep = [&] { world.Step(0.01f); };
  ASSERT_TRUE(net.ConnectUsingSettings());
  s.Run(0.3);
  ASSERT_TRUE(net.JoinRoom("crypt"));
  s.Run(0.5);
  ASSERT_TRUE(net.inRoom());
  ASSERT_TRUE(net.LeaveRoom());
  s.Run(0.5);
  // Leaving keeps the client on the shard it moved to; a new room is placed from there.
  ASSERT_TRUE(net.CreateRoom("attic", {}));
  s.Run(0.5);
  ASSERT_TRUE(net.inRoom());
  s.onStep = nullptr;
  EXPECT_EQ(
      world.state<CallLog>().lines,
      (std::vector<std::string>{"connected", "joined", "left", "connected", "created", "joined"}));
}

TEST(RoomShards, TheDefaultDialerTakesHostAndPortOnly) {
  for (const char* good : {"127.0.0.1:7000", "shard.example:65535", "[::1]:7001"})
    EXPECT_NE(NetClient::DialEnet(good), nullptr) << good;
  for (const char* bad : {"", "7000", "127.0.0.1", "127.0.0.1:", ":7000", "host:0", "host:65536",
                          "host:70a", "host:-1", "[::1:7000", "[]:7000", "host:99999999999"})
    EXPECT_EQ(NetClient::DialEnet(bad), nullptr) << bad;
}

}  // namespace
}  // namespace hollow::net
