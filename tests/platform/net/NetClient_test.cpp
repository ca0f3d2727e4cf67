/*
 * Runs several game Worlds in one process over a simulated network and checks that calls, spawns,
 * ownership, properties and scene changes agree between them. Probe components write what they
 * receive as text lines into a Trace kept per World. A test acts on one client, steps the network,
 * then counts lines or looks up views in the others. Effects on remote Worlds need steps, so tests
 * wait with StepUntil for something to appear and step a fixed number of times before checking
 * that something did not. The last test drives a single World by hand, to control when it reads
 * its network events.
 */
#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "platform/net/NetCallbacks.h"
#include "platform/net/NetClient.h"
#include "platform/net/TransformView.h"
#include "sim/SimNetwork.h"

namespace hollow::net {
namespace {

using sim::SimNetwork;
using Lines = std::vector<std::string>;

// Records the calls and callbacks it receives, per World.
struct Trace {
  Lines lines;
};

// Sits on the Lobby object, the Board and the Player template, so a World may hold several. Room
// callbacks reach each of them, while a remote call runs on the object of the view it was sent
// through.
class NetProbe : public Behaviour, public NetCallbacks {
  HOLLOW_COMPONENT(NetProbe, Behaviour)

 public:
  void Say(std::string text) { Write("Say " + text); }
  void HostOnly(int n) { Write("HostOnly " + std::to_string(n)); }
  void OwnerOnly() { Write("OwnerOnly"); }
  void Local() { Write("Local"); }

  void OnJoinedRoom() override { Write("joined"); }
  void OnCreatedRoom() override { Write("created"); }
  void OnConnectedToMaster() override { Write("connected"); }
  void OnMasterClientSwitched(int32_t actor) override { Write("master " + std::to_string(actor)); }
  void OnPlayerPropertiesUpdate(int32_t actor, const PropertyTable& changed) override {
    std::string keys;
    // Keys come out in the table's own order, not the order they were set in; the strings the
    // property test expects depend on that.
    for (const auto& [k, v] : changed) keys += k + "=" + v.describe() + ";";
    Write("props " + std::to_string(actor) + " " + keys);
  }
  void OnDisconnected(DisconnectCause cause) override {
    Write(std::string("disconnected ") + CauseName(cause));
  }
  void OnOwnershipRequest(NetView&, int32_t requester) override {
    Write("asked " + std::to_string(requester));
  }

  // Writes to the World's one Trace, so the lines of its probes are mixed and a count adds them
  // up.
  void Write(const std::string& s) { world()->state<Trace>().lines.push_back(s); }
};

// The third argument limits who may send: HostOnly is accepted from the master client, OwnerOnly
// from the view's owner, Say has no limit. Local is registered as an Operation, so a remote call
// by that name must not run it.
HOLLOW_TYPE(NetProbe) {
  t.Rpc("Say", &NetProbe::Say)
      .Rpc("HostOnly", &NetProbe::HostOnly, RpcSender::Master)
      .Rpc("OwnerOnly", &NetProbe::OwnerOnly, RpcSender::Owner)
      .Operation("Local", &NetProbe::Local);
}

// Returns a reference, so a test can also clear the lines written so far.
Lines& TraceOf(World& w) {
  return w.state<Trace>().lines;
}
// Compares whole lines, so "Say one" does not match "Say one more".
size_t CountOf(World& w, const std::string& line) {
  auto& l = TraceOf(w);
  return static_cast<size_t>(std::count(l.begin(), l.end(), line));
}

class NetClientTest : public ::testing::Test {
 protected:
  sim::TempContent content;
  // Writes the files before Make creates the Worlds that read them. Lobby is scene 0 and Map is
  // scene 1, which is what LoadLevel(1) refers to. The Board has a fixed view id of 1, while the
  // Player template leaves its id to be assigned when it is spawned.
  void SetUp() override {
    content.Write("scenes.json", R"({"scenes": [
      {"name": "Lobby", "file": "scenes/Lobby.json"},
      {"name": "Map", "file": "scenes/Map.json"}]})");
    content.Write("scenes/Lobby.json",
                  R"({"objects": [{"name": "Lobby", "components": [{"type": "NetProbe"}]}]})");
    content.Write("scenes/Map.json", R"({"objects": [
      {"name": "Board", "components": [{"type": "NetView", "fields": {"viewId": 1}}, {"type": "NetProbe"}]}]})");
    content.Write("templates/Player.json",
                  R"({"objects": [{"name": "Player", "id": "p", "components": [
      {"type": "NetView", "fields": {"observed": [{"ref": "p", "component": "TransformView"}], "ownershipTransfer": 1}},
      {"type": "TransformView"}, {"type": "NetProbe"}]}]})");
  }
  // A spawn of two views, and a room object a carrier can hold.
  void WriteCarrierTemplates() {
    // The Arm sits one unit above the Carrier and has its own NetView, so one spawn takes two view
    // ids.
    content.Write("templates/PlayerCarrier.json",
                  R"({"objects": [{"name": "Carrier", "components": [{"type": "NetView"}],
      "children": [{"name": "Arm", "position": [0, 1, 0], "components": [{"type": "NetView"}]}]}]})");
    content.Write("templates/Items/Crate.json",
                  R"({"objects": [{"name": "Crate", "components": [{"type": "NetView"}]}]})");
  }
  // Puts the Lobby scene into each World before anyone connects, so that a probe is there to hear
  // the first room callbacks.
  std::unique_ptr<SimNetwork> Make(int n) {
    auto net = std::make_unique<SimNetwork>(n, content.path());
    for (int i = 0; i < n; ++i) {
      net->world(i).scenes().LoadScene("Lobby");
      net->world(i).Step(0.02f);
    }
    return net;
  }
  // Null until the World has loaded the Map scene, which lets tests use it as a wait condition.
  static NetView* Board(SimNetwork& net, int i) {
    Object* o = net.world(i).Find("Board");
    return o ? o->GetComponent<NetView>() : nullptr;
  }
};

// The host makes two buffered calls with an unbuffered one between them before the second client
// joins. The joiner must run the buffered two in order and must not see the third.
TEST_F(NetClientTest, BufferedCallsReachLateJoinerInOrderAndUnbufferedDoNot) {
  auto net = Make(2);
  ASSERT_TRUE(net->CreateRoom(0, "r"));
  net->client(0).LoadLevel(1);
  net->Step(2);
  NetView* board = Board(*net, 0);
  ASSERT_TRUE(board);
  board->RPC("Say", RpcTarget::AllBuffered, "one");
  board->RPC("Say", RpcTarget::All, "missed");
  board->RPC("Say", RpcTarget::AllBuffered, "two");
  // The sender ran its own calls at once, inside the send.
  EXPECT_EQ(CountOf(net->world(0), "Say one") + CountOf(net->world(0), "Say missed") +
                CountOf(net->world(0), "Say two"),
            3u);
  net->Step(2);

  ASSERT_TRUE(net->Join(1, "r"));
  // The joiner follows the host's scene, then gets the buffered calls for its objects.
  ASSERT_TRUE(net->StepUntil([&] { return CountOf(net->world(1), "Say two") == 1; }));
  Lines says;
  for (const auto& l : TraceOf(net->world(1)))
    if (l.rfind("Say", 0) == 0) says.push_back(l);
  EXPECT_EQ(says, (Lines{"Say one", "Say two"}));
  EXPECT_EQ(net->world(1).scenes().activeSceneName(), "Map");
}

// Follows one spawned Player from its owner to a client already in the room, to one that joins
// later, and to the same client joining again after the object was destroyed.
TEST_F(NetClientTest, SpawnsReplicateWithOwnershipAndDestroyDropsTheirCalls) {
  auto net = Make(3);
  ASSERT_TRUE(net->CreateRoom(0, "r"));
  ASSERT_TRUE(net->Join(1, "r"));
  Object* mine = net->client(1).Instantiate("Player", {1, 0, 2}, math::Identity());
  ASSERT_TRUE(mine);
  NetView* view = mine->GetComponent<NetView>();
  // View ids are the actor number times 1000 plus a counter: the first spawn of actor 2 gets 2001,
  // so two clients cannot hand out the same id.
  EXPECT_EQ(view->viewId, net->client(1).localActor() * 1000 + 1);
  EXPECT_TRUE(view->isMine());
  view->RPC("Say", RpcTarget::AllBuffered, "hello");
  ASSERT_TRUE(net->StepUntil([&] { return net->client(0).GetView(view->viewId) != nullptr; }));
  NetView* copy = net->client(0).GetView(view->viewId);
  EXPECT_FALSE(copy->isMine());
  EXPECT_EQ(copy->ownerActor(), net->client(1).localActor());
  // The copy can exist before its call has arrived; the extra steps let it come, and would also
  // bring out a second delivery.
  net->Step(2);
  EXPECT_EQ(CountOf(net->world(0), "Say hello"), 1u);

  // A late joiner gets the spawn and its buffered call...
  ASSERT_TRUE(net->Join(2, "r"));
  ASSERT_TRUE(net->StepUntil([&] { return CountOf(net->world(2), "Say hello") == 1; }));
  // ...but not once the owner destroyed it over the network.
  int32_t id = view->viewId;
  // The id was saved first, because `view` goes away with the object.
  net->client(1).Destroy(mine);
  ASSERT_TRUE(net->StepUntil([&] {
    return !net->client(0).GetView(id) && !net->client(2).GetView(id) &&
           !net->client(1).GetView(id);
  }));
  ASSERT_TRUE(net->client(2).LeaveRoom());
  net->Step(3);
  // The line from this World's first visit is still in the trace and would spoil the count of 0
  // below.
  TraceOf(net->world(2)).clear();
  ASSERT_TRUE(net->Join(2, "r"));
  net->Step(5);
  EXPECT_EQ(CountOf(net->world(2), "Say hello"), 0u);
  EXPECT_EQ(net->client(2).GetView(id), nullptr);
}

// A network destroy takes the views of that one spawn; another network object hanging
// below it (a room object the carrier held) stays in the world where it was.
TEST_F(NetClientTest, ADestroyedObjectLetsGoOfOtherNetworkObjectsBelowIt) {
  WriteCarrierTemplates();
  auto net = Make(2);
  ASSERT_TRUE(net->CreateRoom(0, "r"));
  ASSERT_TRUE(net->Join(1, "r"));
  Object* carrier = net->client(1).Instantiate("PlayerCarrier", {2, 0, 5}, math::Identity());
  ASSERT_TRUE(carrier);
  int32_t carrierId = carrier->GetComponent<NetView>()->viewId;
  int32_t armId = carrier->transform()->GetChild(0)->object()->GetComponent<NetView>()->viewId;
  Object* crate = net->client(0).InstantiateRoomObject("Items/Crate", {0, 0, 0}, math::Identity());
  ASSERT_TRUE(crate);
  int32_t crateId = crate->GetComponent<NetView>()->viewId;
  // The spawns go in opposite directions, so each side waits for the other's object.
  ASSERT_TRUE(net->StepUntil(
      [&] { return net->client(0).GetView(carrierId) && net->client(1).GetView(crateId); }));
  // The test hangs the crate under the arm in both Worlds itself, since it does not rely on
  // parenting being sent over the network.
  for (int i = 0; i < 2; ++i) {
    Transform* arm = net->client(i).GetView(armId)->transform();
    Transform* held = net->client(i).GetView(crateId)->transform();
    held->SetParent(arm, false);
    held->setLocalPosition({0, 0, 0.5f});
  }
  Vec3 at = net->client(0).GetView(crateId)->transform()->position();
  // Carrier (2, 0, 5) plus arm (0, 1, 0) plus the crate's offset (0, 0, 0.5) gives (2, 1, 5.5).
  // The crate must still be there once the objects above it are gone.
  EXPECT_LT(math::Distance(at, Vec3(2, 1, 5.5f)), 1e-4f);

  // The carrier's owner destroys it, and its owner's leaving removes it too.
  net->client(1).Destroy(carrier);
  ASSERT_TRUE(net->StepUntil([&] { return !net->client(0).GetView(carrierId); }));
  net->Step(2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(net->client(i).GetView(armId), nullptr) << "the spawn's own views go, " << i;
    NetView* left = net->client(i).GetView(crateId);
    ASSERT_NE(left, nullptr) << i;
    EXPECT_EQ(left->transform()->parent(), nullptr) << i;
    EXPECT_LT(math::Distance(left->transform()->position(), at), 1e-4f) << i;
  }

  carrier = net->client(1).Instantiate("PlayerCarrier", {2, 0, 5}, math::Identity());
  carrierId = carrier->GetComponent<NetView>()->viewId;
  ASSERT_TRUE(net->StepUntil([&] { return net->client(0).GetView(carrierId) != nullptr; }));
  // Passing true keeps the crate's world position under the new parent, so `at` is still the right
  // place to compare with. Only the host's World is set up, as the other client is about to leave.
  net->client(0).GetView(crateId)->transform()->SetParent(
      net->client(0).GetView(carrierId)->transform(), true);
  ASSERT_TRUE(net->client(1).LeaveRoom());
  ASSERT_TRUE(net->StepUntil([&] { return !net->client(0).GetView(carrierId); }));
  net->Step(2);
  NetView* left = net->client(0).GetView(crateId);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->transform()->parent(), nullptr);
  EXPECT_LT(math::Distance(left->transform()->position(), at), 1e-4f);
}

// The guest and the host each send the master-only call, with 7 and 8 as arguments to tell them
// apart. The 8 must run once in both Worlds, the 7 in neither.
TEST_F(NetClientTest, HostCallsFromAGuestAreDropped) {
  auto net = Make(2);
  ASSERT_TRUE(net->CreateRoom(0, "r"));
  net->client(0).LoadLevel(1);
  net->Step(2);
  ASSERT_TRUE(net->Join(1, "r"));
  // The guest has to follow the host into the Map scene before it has a Board to call through.
  ASSERT_TRUE(net->StepUntil([&] { return Board(*net, 1) != nullptr; }));
  net->Step(2);
  Board(*net, 1)->RPC("HostOnly", RpcTarget::All, 7);
  Board(*net, 0)->RPC("HostOnly", RpcTarget::All, 8);
  net->Step(3);
  EXPECT_EQ(CountOf(net->world(0), "HostOnly 7"), 0u);
  EXPECT_EQ(CountOf(net->world(1), "HostOnly 7"), 0u);  // not even on the forger's own client
  EXPECT_TRUE(net->world(0).log().Contains("only the host may send it"));
  EXPECT_EQ(CountOf(net->world(0), "HostOnly 8"), 1u);
  EXPECT_EQ(CountOf(net->world(1), "HostOnly 8"), 1u);

  // A call with no receiver and one that is not remote-callable are logged and skipped.
  Board(*net, 0)->RPC("Nope", RpcTarget::All);
  Board(*net, 0)->RPC("Local", RpcTarget::All);
  net->Step(2);
  EXPECT_EQ(CountOf(net->world(1), "Local"), 0u);
  // The complaint is looked for in the receiving World's log, and it names both the call and the
  // object.
  EXPECT_TRUE(net->world(1).log().Contains("\"Nope\" has no receiver on Board"));
}

TEST_F(NetClientTest, OwnerOnlyCallsAndOwnershipTakeover) {
  auto net = Make(2);
  ASSERT_TRUE(net->CreateRoom(0, "r"));
  ASSERT_TRUE(net->Join(1, "r"));
  Object* p = net->client(0).Instantiate("Player", {}, math::Identity());
  int32_t id = p->GetComponent<NetView>()->viewId;
  ASSERT_TRUE(net->StepUntil([&] { return net->client(1).GetView(id) != nullptr; }));
  // Sent by a client that does not own the view, so it must be dropped. The owner's call on the
  // next line accounts for the single line expected in each World; a count of 2 would mean that
  // this one ran too.
  net->client(1).GetView(id)->RPC("OwnerOnly", RpcTarget::All);
  p->GetComponent<NetView>()->RPC("OwnerOnly", RpcTarget::All);
  net->Step(3);
  EXPECT_EQ(CountOf(net->world(0), "OwnerOnly"), 1u);
  EXPECT_EQ(CountOf(net->world(1), "OwnerOnly"), 1u);

  net->client(1).GetView(id)->RequestOwnership();  // the template allows a takeover
  net->Step(3);
  EXPECT_TRUE(net->client(1).GetView(id)->isMine());
  EXPECT_FALSE(net->client(0).GetView(id)->isMine());

  // Asking for a view of the Request kind only tells its owner.
  net->client(1).GetView(id)->ownershipTransfer = OwnershipOption::Request;
  // The option is a field on each copy of the view, so it is set in both Worlds, and the asking
  // and the owning side go by the same rule.
  net->client(0).GetView(id)->ownershipTransfer = OwnershipOption::Request;
  net->client(0).GetView(id)->RequestOwnership();
  net->Step(3);
  EXPECT_TRUE(net->client(1).GetView(id)->isMine());
  // Every listener on the owner's side hears it: the character's own and the lobby's.
  EXPECT_EQ(CountOf(net->world(1), "asked " + std::to_string(net->client(0).localActor())), 2u);
  EXPECT_EQ(CountOf(net->world(0), "asked " + std::to_string(net->client(0).localActor())), 0u);
}

// Three clients join in order and the first, the host, leaves. The second must become master, and
// both who remain must be told so exactly once.
TEST_F(NetClientTest, MasterLeavesAndTheNextActorTakesOver) {
  auto net = Make(3);
  ASSERT_TRUE(net->CreateRoom(0, "r"));
  ASSERT_TRUE(net->Join(1, "r"));
  ASSERT_TRUE(net->Join(2, "r"));
  int32_t second = net->client(1).localActor();
  ASSERT_TRUE(net->client(0).LeaveRoom());
  ASSERT_TRUE(net->StepUntil([&] { return net->client(1).isMasterClient(); }));
  // The wait above looks at client 1 alone; client 2 may need another step to hear the news.
  net->Step(2);
  EXPECT_EQ(CountOf(net->world(1), "master " + std::to_string(second)), 1u);
  EXPECT_EQ(CountOf(net->world(2), "master " + std::to_string(second)), 1u);
  EXPECT_FALSE(net->client(2).isMasterClient());
}

TEST_F(NetClientTest, PropertiesMergeEverywhereIncludingAnotherPlayersTable) {
  auto net = Make(2);
  ASSERT_TRUE(net->CreateRoom(0, "r"));
  ASSERT_TRUE(net->Join(1, "r"));
  int32_t guest = net->client(1).localActor();
  net->client(1).SetLocalPlayerProperties({{"isLive", Value(false)}, {"PlayerSkin", Value(2)}});
  net->Step(3);
  // The host writes into the guest's table. This must add isReady and leave the two keys the guest
  // set itself.
  net->client(0).SetPlayerProperties(guest, {{"isReady", Value(false)}});
  net->Step(3);
  for (int i = 0; i < 2; ++i) {
    const PlayerInfo* p = net->client(i).player(guest);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->properties.at("PlayerSkin"), Value(2));
    EXPECT_EQ(p->properties.at("isReady"), Value(false));
    EXPECT_EQ(p->properties.at("isLive"), Value(false));
  }
  std::string g = std::to_string(guest);
  // The callback gets just the changed keys: two in this line, one in the next. PlayerSkin
  // precedes isLive although the guest set them the other way round.
  EXPECT_EQ(CountOf(net->world(1), "props " + g + " PlayerSkin=2;isLive=false;"), 1u);
  EXPECT_EQ(CountOf(net->world(1), "props " + g + " isReady=false;"), 1u);
  EXPECT_EQ(CountOf(net->world(0), "props " + g + " isReady=false;"), 1u);
}

TEST_F(NetClientTest, OfflineModeCompletesRoomOperationsAtOnce) {
  auto net = Make(1);
  NetClient& c = net->client(0);
  ASSERT_TRUE(net->Connect(0));
  c.Disconnect();
  // No step lies between the two calls, so offline mode has to take hold while the disconnect is
  // still fresh.
  c.SetOfflineMode(true);  // right after the disconnect request
  EXPECT_TRUE(c.isConnected());
  RoomOptions o;
  o.maxPlayers = 1;
  o.customProperties = {{"mode", Value(3)}};
  // No step follows before the checks either: the room, the master role and both callbacks must be
  // there when CreateRoom returns.
  ASSERT_TRUE(c.CreateRoom("roomlocaloffline", o));
  EXPECT_TRUE(c.inRoom());
  EXPECT_TRUE(c.isMasterClient());
  EXPECT_EQ(CountOf(net->world(0), "created"), 1u);
  EXPECT_EQ(CountOf(net->world(0), "joined"), 1u);
  EXPECT_EQ(c.room()->properties.at("mode"), Value(3));
  c.LoadLevel(1);
  net->Step(2);
  ASSERT_TRUE(Board(*net, 0));
  Board(*net, 0)->RPC("Say", RpcTarget::AllBuffered, "solo");
  // A buffered call runs once for the sender, at the time of the call; the buffer must not play it
  // back to the same client.
  EXPECT_EQ(CountOf(net->world(0), "Say solo"), 1u);
  Object* p = c.InstantiateRoomObject("Player", {}, math::Identity());
  ASSERT_TRUE(p);
  // A room object belongs to the master, which in an offline room is the sole player.
  EXPECT_TRUE(p->GetComponent<NetView>()->isMine());
}

TEST_F(NetClientTest, TransformOfARemoteCopyFollowsItsOwner) {
  auto net = Make(2);
  ASSERT_TRUE(net->CreateRoom(0, "r"));
  ASSERT_TRUE(net->Join(1, "r"));
  Object* p = net->client(0).Instantiate("Player", {0, 0, 0}, math::Identity());
  int32_t id = p->GetComponent<NetView>()->viewId;
  ASSERT_TRUE(net->StepUntil([&] { return net->client(1).GetView(id) != nullptr; }));
  // The test only moves the owner's object. The Player template lists its TransformView as
  // observed, and that carries the pose across; the thirty steps give the copy time to settle
  // within the tolerances.
  p->transform()->setPosition({4, 1, -2});
  p->transform()->setRotation(math::Euler(0, 90, 0));
  net->Step(30);
  Transform* copy = net->client(1).GetView(id)->transform();
  EXPECT_LT(math::Distance(copy->position(), {4, 1, -2}), 0.01f);
  EXPECT_LT(math::Angle(copy->rotation(), math::Euler(0, 90, 0)), 0.5f);
}

TEST_F(NetClientTest, AnotherGameVersionIsRefused) {
  auto net = Make(1);
  net->client(0).gameVersion = "0.9";
  // Connecting starts normally and returns true; the refusal arrives during the steps as an
  // OnDisconnected callback with its cause.
  ASSERT_TRUE(net->client(0).ConnectUsingSettings());
  net->Step(5);
  EXPECT_FALSE(net->client(0).isConnected());
  EXPECT_EQ(CountOf(net->world(0), "disconnected GameVersionMismatch"), 1u);
}

// Writes what it can see of the room at each callback.
class RoomWatcher : public Behaviour, public NetCallbacks {
  HOLLOW_COMPONENT(RoomWatcher, Behaviour)

 public:
  void OnPlayerEnteredRoom(const PlayerInfo& p) override { Write("entered " + p.nickname); }
  void OnRoomPropertiesUpdate(const PropertyTable&) override { Write("room props"); }
  void OnPlayerPropertiesUpdate(int32_t actor, const PropertyTable&) override {
    Write("player props " + std::to_string(actor));
  }
  void OnPlayerLeftRoom(const PlayerRecord& p) override { Write("left " + p.nickname); }

 private:
  // Adds the room as NetClient shows it at the moment of the callback: the player count, whether
  // actor 2 is there and has isReady, and whether the room has Day. Actor 2 is the guest, the
  // second to enter the room.
  void Write(std::string line) {
    NetClient& c = NetClient::Of(*world());
    line += ": " + std::to_string(c.players().size()) + " players";
    if (const PlayerInfo* guest = c.player(2))
      line += guest->properties.count("isReady") ? ", guest ready" : ", guest";
    if (c.room() && c.room()->properties.count("Day")) line += ", day";
    world()->state<Trace>().lines.push_back(line);
  }
};

HOLLOW_TYPE(RoomWatcher) {}

// Four room events pile up while the host's World is not stepped, then one Step delivers them
// together. If state were applied ahead of the callbacks, the four lines would show the same final
// room, with one player and no guest.
TEST(NetClientBatchTest, HandlersSeeTheRoomAsItWasAtTheirEventsFromOneBatch) {
  test::Cluster cluster;
  World world({"host"});
  NetClient& host = NetClient::Of(world);
  host.sendRate = 0;
  host.SetTransportFactory([&] { return cluster.hub.NewClient(); });
  world.CreateObject("Watcher")->AddComponent<RoomWatcher>();
  RoomConnection& guest = cluster.Add();
  // One step of everything; the host's World only when it reads.
  auto pump = [&](bool hostReads) {
    for (int i = 0; i < 10; ++i) {
      // Skipping the World's Step is what holds its events back. The rest of the round still runs,
      // so the guest's actions go through meanwhile; cluster.host is not the NetClient called
      // `host`.
      if (hostReads) world.Step(0.02f);
      cluster.host->Pump(0);
      cluster.hub.Advance(0.01);
      cluster.host->Pump(0);
      cluster.PollClients();
      guest.Flush();
    }
  };
  ASSERT_TRUE(host.ConnectUsingSettings());
  pump(true);
  ASSERT_TRUE(host.CreateRoom("r", {}));
  ASSERT_TRUE(guest.Connect("1.0", "Guest"));
  pump(true);
  ASSERT_TRUE(host.inRoom());

  // While the host's World is busy elsewhere, the guest comes, the host sets "Day", the
  // guest gets ready and goes.
  ASSERT_TRUE(guest.JoinRoom("r"));
  pump(false);
  ASSERT_TRUE(host.SetRoomProperties({{"Day", Value(2)}}));
  // The World is not being stepped, so the property change is pushed out explicitly; otherwise it
  // could wait until after the guest has left.
  host.SendAllOutgoingCommands();
  pump(false);
  ASSERT_TRUE(guest.SetLocalPlayerProperties({{"isReady", Value(true)}}));
  // Pumping after each action keeps the four events in a known order on their way to the host.
  pump(false);
  ASSERT_TRUE(guest.LeaveRoom());
  pump(false);
  // Drops the lines from connecting and creating the room, so that what follows comes from the
  // single Step.
  TraceOf(world).clear();
  world.Step(0.02f);
  // The guest is already missing in the "left" line: by then the player is out of the table, and
  // the name comes from the record handed to the callback.
  EXPECT_EQ(TraceOf(world),
            (Lines{"entered Guest: 2 players, guest", "room props: 2 players, guest, day",
                   "player props 2: 2 players, guest ready, day", "left Guest: 1 players, day"}));
}

}  // namespace
}  // namespace hollow::net
