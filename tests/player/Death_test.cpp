/*
 * Plays deaths, drops and departures in rooms of two or three clients, each with a World of its
 * own. A test acts on one client, runs the room for a moment so that the calls reach the others,
 * and then compares every client's log, chat or recorded item calls. Client 0 is the host. Code
 * that acts on one client directly first enters a World::Scope for that client's world.
 */
#include <gtest/gtest.h>

#include "RoomFixture.h"
#include "session/Actions.h"
#include "ui/DeathScreen.h"
#include "ui/UIevent.h"

namespace hollow::test {
namespace {

// Counts onDeathAction in its World.
class DeathCounter : public Behaviour {
  HOLLOW_COMPONENT(DeathCounter, Behaviour)

 public:
  int heard = 0;
  void Heard() { ++heard; }

 protected:
  // Subscribing and unsubscribing name the same object and method, so the entry made here is the
  // one removed when the counter is destroyed.
  void Awake() override { Actions::onDeathAction.Subscribe(this, &DeathCounter::Heard); }
  void OnDestroy() override { Actions::onDeathAction.Unsubscribe(this, &DeathCounter::Heard); }
};

HOLLOW_TYPE(DeathCounter) {
  t.Operation("Heard", &DeathCounter::Heard);
}

// The prefix of a system line, which only the dying client sees; the others see the player's name
// in its place.
const std::string kServer = "[<color=red>SERVER</color>]";

TEST(DeathTest, EachKindOfDeathLocksAndAnnouncesItself) {
  struct Case {
    int kind;
    const char* chatLine;  // nullptr: none
    bool jumpscare;
    bool dead0;
    const char* deathLine;  // what the dying player reads; empty: nothing
  };
  // Kind 7 has no message or effect of its own, yet the checks on locking and the hidden button
  // apply to it too.
  const Case cases[] = {
      {1, "player1 was caught", true, false, "The monster caught you"},
      {0, "player1 sehid by xxx", false, true, "You fell to your death"},
      {7, nullptr, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    // A new room for each case, so no lock, chat line or trigger carries over.
    Room room(2);
    PlayerController* dying = room.own(1);
    ASSERT_NE(dying, nullptr);
    World::Scope scope(&room.world(1));
    Object* hide = room.world(1).Find("Canvas/HideButton");
    ASSERT_TRUE(hide && hide->activeSelf());
    Object* screen = room.world(1).CreateObject("DeathScreen");
    auto* line = room.world(1).CreateObject("Line", screen->transform())->AddComponent<Text>();
    screen->AddComponent<DeathScreen>()->line = line;
    // Hidden beforehand, so that finding it active later proves the death screen showed it.
    line->object()->SetActive(false);
    dying->Dead(c.kind);
    room.Run(0.2f);

    EXPECT_TRUE(dying->locked);
    EXPECT_TRUE(dying->lockedByDying);
    EXPECT_FALSE(dying->touchController->enabled());
    EXPECT_FALSE(hide->activeSelf());
    Object* jumpscare = nullptr;
    // Walking the children reaches the Jumpscare object even while it is inactive, as it stays for
    // kinds 0 and 7.
    for (Transform* t : room.world(1).Find("Canvas")->transform()->children())
      if (t->object()->name() == "Jumpscare") jumpscare = t->object();
    ASSERT_NE(jumpscare, nullptr);
    EXPECT_EQ(jumpscare->activeSelf(), c.jumpscare);
    EXPECT_EQ(dying->cameraAnimation->GetTrigger("Dead0"), c.dead0);
    for (int i = 0; i < 2; ++i) {
      std::vector<std::string> expected;
      // A system line on the dying client; elsewhere under the sender the service stamped.
      if (c.chatLine) expected.push_back((i == 1 ? kServer : "[player1]") + ": " + c.chatLine);
      EXPECT_EQ(room.Chat(i), expected) << "client " << i;
    }
    // Some of the text appears with a delay, so the line is judged after that time has passed as
    // well.
    room.Run(DeathScreen::kCaughtLineDelay);
    EXPECT_EQ(line->object()->activeSelf(), *c.deathLine != '\0');
    if (*c.deathLine) {
      EXPECT_EQ(line->text, c.deathLine);
    }
  }
}

TEST(DeathTest, TheDeathCallPlaysTheBodyRoutineOnEveryClientOnce) {
  Room room(2);
  for (int i = 0; i < 2; ++i) {
    World::Scope scope(&room.world(i));
    room.world(i).CreateObject("Counter")->AddComponent<DeathCounter>();
  }
  auto heard = [&](int i) { return room.world(i).FindObjectOfType<DeathCounter>()->heard; };
  PlayerVisual* visual = room.own(0)->GetComponent<PlayerVisual>();
  PlayerVisual* copy = room.copy(1, 0)->GetComponent<PlayerVisual>();
  {
    World::Scope scope(&room.world(1));
    // Run in client 1's world on its copy of player 0; the empty count below shows that the call
    // did nothing.
    copy->DeadCall(1);  // another client's copy: not its death to call
  }
  room.Run(0.2f);
  EXPECT_EQ(Lines(room.log(0), "ölüyorumss"), 0u);
  {
    World::Scope scope(&room.world(0));
    visual->DeadCall(1);
    // A different kind from the first call, so a second death getting through would also show as a
    // different chat line.
    visual->DeadCall(0);  // a second death at once counts once
  }
  room.Run(0.2f);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Lines(room.log(i), "ölüyorumss"), 1u) << i;
    EXPECT_EQ(room.Chat(i),
              std::vector<std::string>{(i == 0 ? kServer : "[player0]") + ": player0 was caught"})
        << i;
  }
  EXPECT_TRUE(visual->dead());
  // With the 0.2 s already run, this stops 0.2 s short of the corpse time; the next 0.4 s goes 0.2
  // s past it. The action must fire between the two.
  room.Run(PlayerVisual::kCorpseSeconds - 0.4f);
  EXPECT_EQ(heard(0), 0);
  room.Run(0.4f);
  EXPECT_EQ(heard(0), 1);
  EXPECT_EQ(heard(1), 1);
  // Once the body is removed, one of the two players is left in each world.
  room.Run(PlayerVisual::kRemoveSeconds + 0.2f);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(room.world(i).FindGameObjectsWithTag("Player").size(), 1u) << i;
}

TEST(DeathTest, AnItemInTheHandIsDroppedBeforeTheDeathIsAnnounced) {
  Room room(2);
  room.GiveItem(1);
  World::Scope scope(&room.world(1));
  room.own(1)->Dead(1);
  room.Run(0.2f);
  EXPECT_EQ(room.trace(1).calls, std::vector<std::string>{"SetDrop"});
  // The trace noted how many chat cards existed when the item was dropped; zero means the drop
  // came before the announcement.
  EXPECT_EQ(room.trace(1).chatCardsAtDrop, 0);
  EXPECT_EQ(Lines(room.log(1), "bırak"), 1u);
  EXPECT_FALSE(room.own(1)->handInteract->holding());
  EXPECT_EQ(room.Chat(1).size(), 1u);
}

TEST(DeathTest, CallsOnlyTheOwnerMaySendAreDroppedFromAnybodyElse) {
  struct Case {
    const char* method;
    const char* effect;  // logged where the call runs
  };
  const Case cases[] = {{"drop", "drop"}, {"DeadRPC", "ölüyorumss"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    Room room(2);
    PlayerController* victim = room.copy(1, 0);  // client 1's copy of the host's character
    World::Scope scope(&room.world(1));
    // The drop call carries the item's view as an argument and the death call has none, so they
    // are sent separately.
    if (std::string(c.method) == "drop")
      victim->PV->RPC(c.method, net::RpcTarget::All, Room::kItemView);
    else
      victim->PV->RPC(c.method, net::RpcTarget::All);
    room.Run(0.2f);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(Lines(room.log(i), c.effect), 0u) << i;
      // The refusal is logged on both clients, the sender included, because the call goes to
      // everyone.
      EXPECT_TRUE(room.log(i).Contains("dropped: only the owner may send it")) << i;
    }
    EXPECT_TRUE(room.trace(0).calls.empty());
  }
}

TEST(DeathTest, QuittingWithAnItemMakesTheHostReleaseIt) {
  Room room(3);
  room.GiveItem(1);
  {
    World::Scope scope(&room.world(1));
    // Quitting happens inside the leaving client's scope, with the item still in hand; the room
    // then runs so the others can react.
    room.world(1).Quit();
  }
  room.Run(0.2f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Lines(room.log(i), "drop"), 1u) << i;
  // Only the host releases it; the others just hear the call.
  EXPECT_EQ(room.trace(0).calls, std::vector<std::string>{"SetDropRPCCall"});
  EXPECT_TRUE(room.trace(1).calls.empty());
  EXPECT_TRUE(room.trace(2).calls.empty());
}

TEST(DeathTest, QuittingWithEmptyHandsSendsNothing) {
  Room room(2);
  {
    World::Scope scope(&room.world(1));
    room.world(1).Quit();
  }
  room.Run(0.2f);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Lines(room.log(i), "drop"), 0u) << i;
}

TEST(DeathTest, LeavingEarlyReleasesTheHeldItemThroughTheItem) {
  Room room(2);
  World::Scope scope(&room.world(1));
  // Called first without an item to show that it records nothing. With one, it goes through
  // SetDropRPCCall and not the SetDrop seen when a player dies.
  room.own(1)->DropHandItem();  // empty hands: nothing
  EXPECT_TRUE(room.trace(1).calls.empty());
  room.GiveItem(1);
  room.own(1)->DropHandItem();
  EXPECT_EQ(room.trace(1).calls, std::vector<std::string>{"SetDropRPCCall"});
}

}  // namespace
}  // namespace hollow::test
