/*
 * Checks the names that a game session shares: the mode table, the events of Actions, typed
 * property access and the index of remote calls. In the event tests an EventProbe subscribes one
 * of its operations, the event is invoked inside a World's scope, and the probe writes a line into
 * the Calls state of its own World. The order of those lines is the order of the calls. The other
 * tests need no probe and read return values and registered type data directly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/engine/TypeInfo.h"
#include "platform/engine/World.h"
#include "platform/net/NetClient.h"
#include "session/Actions.h"
#include "session/vocabulary.h"

namespace hollow {
namespace {

using session::MODE;

// Writes "<name>.<operation>" into its World's trace when an event calls it.
struct Calls {
  std::vector<std::string> lines;
};

class EventProbe : public Behaviour {
  HOLLOW_COMPONENT(EventProbe, Behaviour)

 public:
  void First() { Write("First"); }
  void Second() { Write("Second"); }
  void Write(const std::string& what) {
    // Written to the probe's own World, not to the scoped one, so a call that reached a probe of
    // another World shows up in that World's trace.
    world()->state<Calls>().lines.push_back(name() + "." + what);
  }
};

HOLLOW_TYPE(EventProbe) {}

TEST(GameModeTest, RoomModeValuesMapThroughTheTable) {
  struct Case {
    int32_t mode;
    std::optional<MODE> gamemod;
  } cases[] = {
      {0, MODE::NORMAL},  {1, MODE::HARD},   {2, MODE::EXPERT},       {3, MODE::PRACTİSE},
      {-1, std::nullopt}, {4, std::nullopt}, {INT_MIN, std::nullopt}, {INT_MAX, std::nullopt},
  };
  // Values just outside the table on both sides, and the extremes of int, must give nullopt.
  for (const auto& c : cases) EXPECT_EQ(session::GameModeOf(c.mode), c.gamemod) << c.mode;
}

TEST(GameModeTest, OnlyPracticeGoesWithoutMonsterOrCoins) {
  // Two conditions are compared as booleans, so both directions are checked: practice must have no
  // monster and no coins, and each other row must have both.
  for (const auto& row : session::kModes) {
    EXPECT_EQ(row.monster, row.gamemod != MODE::PRACTİSE) << row.roomListLabel;
    EXPECT_EQ(row.winCoins > 0, row.gamemod != MODE::PRACTİSE) << row.roomListLabel;
  }
  EXPECT_EQ(session::kModes[1].winCoins, 120);
  EXPECT_EQ(session::kModes[3].roomListLabel, "PRACTISE MODE");
}

class ActionsTest : public ::testing::Test {
 protected:
  World world{WorldOptions{"w", "", ""}};
  EventProbe* Probe(const std::string& name) {
    return world.CreateObject(name)->AddComponent<EventProbe>();
  }
  std::vector<std::string>& Lines() { return world.state<Calls>().lines; }
  // Events are reached through Actions with no World argument, so the scope set here decides whose
  // subscribers run. It ends when the helper returns.
  void Invoke(const Actions::Event& e) {
    World::Scope scope(&world);
    e.Invoke();
  }
};

TEST_F(ActionsTest, SubscribersRunInSubscriptionOrder) {
  EventProbe* a = Probe("a");
  EventProbe* b = Probe("b");
  // b subscribes first although it was created second, so creation order would give a different
  // trace.
  Actions::onDeathAction.Subscribe(b, &EventProbe::Second);
  Actions::onDeathAction.Subscribe(a, &EventProbe::First);
  Actions::onDeathAction.Subscribe(a, &EventProbe::Second);
  Invoke(Actions::onDeathAction);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"b.Second", "a.First", "a.Second"}));
}

TEST_F(ActionsTest, UnsubscribeRemovesOneMatchingPair) {
  EventProbe* a = Probe("a");
  EventProbe* b = Probe("b");
  Actions::onDeathAction.Subscribe(a, &EventProbe::First);
  Actions::onDeathAction.Subscribe(b, &EventProbe::First);
  Actions::onDeathAction.Subscribe(a, &EventProbe::First);
  // The list is a.First, b.First, a.First. Taking out the first match leaves b before a; taking
  // out the last would leave a before b, and taking out both would leave b alone.
  Actions::onDeathAction.Unsubscribe(a, &EventProbe::First);
  // Neither another object's pair nor another operation of the same object matches.
  Actions::onDeathAction.Unsubscribe(a, &EventProbe::Second);
  Invoke(Actions::onDeathAction);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"b.First", "a.First"}));
}

TEST_F(ActionsTest, AnEventWithoutSubscribersDoesNothingAndEventsAreSeparate) {
  EventProbe* a = Probe("a");
  Actions::onMoneyChange.Subscribe(a, &EventProbe::First);
  Invoke(Actions::onDeathAction);
  Invoke(Actions::onGameInıtıalize);
  EXPECT_TRUE(Lines().empty());
  Invoke(Actions::onMoneyChange);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a.First"}));
}

TEST_F(ActionsTest, EachWorldHasItsOwnSubscribers) {
  World other{WorldOptions{"other", "", ""}};
  EventProbe* here = Probe("here");
  auto* there = other.CreateObject("there")->AddComponent<EventProbe>();
  Actions::onDeathAction.Subscribe(here, &EventProbe::First);
  Actions::onDeathAction.Subscribe(there, &EventProbe::First);
  // Invoke scopes the fixture's world, so `there`, subscribed to the same event in `other`, must
  // not be called.
  Invoke(Actions::onDeathAction);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"here.First"}));
  EXPECT_EQ(other.state<Calls>().lines, (std::vector<std::string>{}));
}

TEST_F(ActionsTest, ADestroyedSubscriberIsSkipped) {
  EventProbe* gone = Probe("gone");
  EventProbe* kept = Probe("kept");
  Actions::onDeathAction.Subscribe(gone, &EventProbe::First);
  Actions::onDeathAction.Subscribe(kept, &EventProbe::First);
  // The subscriber never unsubscribes. A frame passes after Destroy, and the event must then pass
  // over it and still reach `kept`.
  world.Destroy(gone->object());
  world.Step(0.02f);
  Invoke(Actions::onDeathAction);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"kept.First"}));
}

TEST(PropertyTest, ReadsNeedTheKeyWithItsType) {
  PropertyTable t{{"isLive", Value(true)}, {"mode", Value(3)}, {"password", Value("")}};
  EXPECT_EQ(session::ReadProperty<bool>(t, "isLive"), true);
  EXPECT_EQ(session::ReadProperty<int32_t>(t, "mode"), 3);
  EXPECT_EQ(session::ReadProperty<std::string>(t, "password"), "");
  EXPECT_EQ(session::ReadProperty<bool>(t, "isReady"), std::nullopt);  // missing
  EXPECT_EQ(session::ReadProperty<bool>(t, "mode"), std::nullopt);     // an int is no bool
  EXPECT_EQ(session::ReadProperty<int32_t>(t, "isLive"), std::nullopt);
}

TEST(PropertyTest, WritersSendNothingOutsideARoom) {
  World world{WorldOptions{"w", "", ""}};
  auto& client = net::NetClient::Of(world);
  EXPECT_FALSE(session::SetLocalPlayerProperty(client, session::keys::isLive, true));
  EXPECT_FALSE(session::SetRoomProperty(client, session::keys::GameStarted, true));
  EXPECT_TRUE(client.localPlayerProperties().empty());
}

// A receiver registered without the sender policy of the index would carry out
// forged calls; one without a host call it is listed for would never play the match.
TEST(RemoteCallIndexTest, ReceiversTakeCallsOnlyFromTheirSenders) {
  // Counts the host calls actually checked, so that the loop cannot pass by skipping its rows.
  int hostCalls = 0;
  for (const auto& call : session::kRemoteCalls) {
    const TypeInfo* type = TypeInfo::Find(call.receiver);
    if (!type) continue;  // its class is not part of the game yet
    const OperationInfo* op = type->FindOperation(call.name);
    // A call sent by the host must exist on its receiver once that class is registered. For other
    // senders a missing operation is passed over below.
    if (call.sender == RpcSender::Master) {
      ASSERT_NE(op, nullptr) << call.receiver << " has no operation " << call.name;
      ++hostCalls;
    }
    if (!op) continue;
    EXPECT_TRUE(op->remote) << call.name;
    EXPECT_EQ(op->sender, call.sender) << call.name;
  }
  // The director's, the judge's and the monster spawner's at least.
  EXPECT_GE(hostCalls, 7);
}

}  // namespace
}  // namespace hollow
