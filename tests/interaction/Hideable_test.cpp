#include <gtest/gtest.h>

#include "InteractFixture.h"
#include "monster/MonsterSenses.h"
#include "session/vocabulary.h"
#include "sim/CuttableLinks.h"

namespace hollow::test {
namespace {

// Finds the button by its object name and gives null if the world has none; callers use the result
// unchecked.
Button* GetOut(World& w) {
  for (Button* b : w.FindObjectsOfType<Button>(true))
    if (b->name() == "HideButton") return b;
  return nullptr;
}

// Reads the lying pose from the animator of the character's body.
bool Sleeping(PlayerController* pc) {
  return pc->m_TPS_Player->GetBool("Sleep");
}

// Client 1 hides in the bed in front of it and gets out again by the button.
TEST(HideableTest, AHiderIsMovedInEverywhereAndPutBackAtTheExitByTheGetOutButton) {
  InteractRoom room(2);
  // One list per client; a list rather than a flag, so that a second notice for the same hiding
  // would fail the size check.
  std::vector<Vec3> told[2];
  for (int i = 0; i < 2; ++i)
    MonsterSenses::Of(room.world(i)).onPlayerHide = [&told, i](PlayerController&, Vec3 exit) {
      told[i].push_back(exit);
    };
  int hidIn = 0, hidOut = 0;
  room.bed(1)->OnHideIn.AddListener([&] { ++hidIn; });
  room.bed(1)->OnHideOut.AddListener([&] { ++hidOut; });
  // Fails the test outright if the host's copy raises the event, since the host only watches
  // somebody else hide.
  room.bed(0)->OnHideIn.AddListener(
      [&] { ADD_FAILURE() << "OnHideIn runs on the hider's client"; });

  PressInteract(room.world(1));
  room.Run(0.5f);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(room.bed(i)->hiding()) << i;
    EXPECT_FALSE(room.bed(i)->CanInteract()) << "ChangeInteract is wired: occupied on " << i;
    ASSERT_EQ(told[i].size(), 1u) << "the monster is told on every client, " << i;
    EXPECT_LT(math::Distance(told[i][0], kBedOut), 1e-4f);
  }
  PlayerController* hider = room.own(1);
  EXPECT_TRUE(hider->hiding);
  EXPECT_TRUE(Sleeping(hider)) << "a bed lays the body down";
  EXPECT_LT(math::Distance(hider->transform()->position(), kBedIn), 0.05f);
  EXPECT_EQ(hidIn, 1);
  // Only the hider's own screen gets a way out; on the host the bed is occupied but its button
  // stays unbound.
  EXPECT_EQ(GetOut(room.world(1))->onClick.listenerCount(), 1u);
  EXPECT_EQ(GetOut(room.world(0))->onClick.listenerCount(), 0u);

  // Another player is refused while the bed is taken.
  room.Place(0, {3, 0, -4});
  PressInteract(room.world(0));
  room.Run(0.1f);
  EXPECT_EQ(room.driver(0)->tip(), "Somebody is in there");

  {
    World::Scope scope(&room.world(1));
    GetOut(room.world(1))->Click();
  }
  room.Run(0.5f);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(room.bed(i)->hiding()) << i;
    EXPECT_TRUE(room.bed(i)->CanInteract()) << i;
  }
  EXPECT_FALSE(hider->hiding);
  EXPECT_FALSE(Sleeping(hider));
  EXPECT_LT(math::Distance(hider->transform()->position(), kBedOut), 0.3f);
  EXPECT_EQ(hidOut, 1);
  // The listener is taken off on leaving, so hiding again does not stack a second one.
  EXPECT_EQ(GetOut(room.world(1))->onClick.listenerCount(), 0u);
}

TEST(HideableTest, TheHeldItemIsHiddenWhileHidingAndShownAgainOnLeaving) {
  InteractRoom room(1);
  room.Place(0, {3, 0, -4});
  int32_t key = room.Spawn("Key", {0, 0, 0});
  room.Run(0.5f);
  Object* shown = nullptr;
  {
    World::Scope scope(&room.world(0));
    room.hand(0)->Take(room.item(0, key)->object(), room.item(0, key));
    shown = room.world(0).CreateObject("HeldItemShown");
    // The bed switches off whatever object it is given here while its user hides.
    room.bed(0)->hide = shown;
  }
  PressInteract(room.world(0));
  room.Run(0.2f);
  EXPECT_FALSE(shown->activeSelf());
  {
    World::Scope scope(&room.world(0));
    GetOut(room.world(0))->Click();
  }
  room.Run(0.2f);
  EXPECT_TRUE(shown->activeSelf());
  // Only the display was switched off: the hand never let go of the key.
  EXPECT_TRUE(room.hand(0)->holding());
}

// Two players pressing at once, before either saw the other: the second use is refused
// everywhere the first came first, and the hider still gets out by its own button. The
// next day's clearing frees a place without moving anybody.
TEST(HideableTest, ASecondUseWhileSomebodyHidesIsRefusedAndClearingMovesNobody) {
  InteractRoom room(2);
  PressInteract(room.world(1));
  room.Run(0.3f);
  // Remembered to show that a refused use leaves the character exactly where it stood.
  Vec3 before = room.own(0)->transform()->position();
  {
    World::Scope scope(&room.world(0));
    net::NetView* bed = room.bed(0)->PV.get();
    // Sent straight through the view, because a press at this point would be turned away on the
    // host's own client. This reproduces a use that was already on its way when the bed became
    // occupied.
    bed->RPC(session::rpc::Interact, net::RpcTarget::All, room.characterView(0));
  }
  room.Run(0.3f);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(room.bed(i)->hiding()) << i;
    EXPECT_TRUE(room.world(i).log().Contains("cannot use it while view")) << i;
  }
  EXPECT_TRUE(room.own(1)->hiding) << "the hider stays inside";
  EXPECT_FALSE(room.own(0)->hiding);
  EXPECT_EQ(room.own(0)->transform()->position(), before) << "the refused one is not moved";
  {
    World::Scope scope(&room.world(1));
    GetOut(room.world(1))->Click();
  }
  room.Run(0.3f);
  EXPECT_FALSE(room.own(1)->hiding) << "its own way out still works";
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(room.bed(i)->hiding()) << i;

  {
    World::Scope scope(&room.world(1));  // in again
    room.bed(1)->PV->RPC(session::rpc::Interact, net::RpcTarget::AllBuffered,
                         room.characterView(1));
  }
  room.Run(0.3f);
  // Taken while hidden, so that the comparison at the end proves clearing did not put the player
  // at the exit.
  Vec3 inside = room.own(1)->transform()->position();
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(room.bed(i)->hiding()) << i;
    World::Scope scope(&room.world(i));
    // Each client clears its own copy, and the result is checked at once without running the room,
    // so no message is involved.
    room.bed(i)->ClearHiding();
    EXPECT_FALSE(room.bed(i)->hiding()) << i;
    EXPECT_TRUE(room.bed(i)->CanInteract()) << i;
    room.bed(i)->ClearHiding();  // a free place stays as it is
    EXPECT_FALSE(room.bed(i)->hiding()) << i;
  }
  EXPECT_EQ(room.own(1)->transform()->position(), inside);
}

// Later joiners find the place as it is: taken while somebody hides, free once they
// got out (by the button or by the next day's clearing), and the room keeps no more
// than the last hide however often the place is used.
TEST(HideableTest, ALateJoinerSeesThePlaceAsItIsAndTheRoomKeepsOneHide) {
  InteractRoom room(5, 2);
  auto in = [&] {
    World::Scope scope(&room.world(1));
    room.bed(1)->PV->RPC(session::rpc::Interact, net::RpcTarget::AllBuffered,
                         room.characterView(1));
  };
  auto out = [&] {
    World::Scope scope(&room.world(1));
    GetOut(room.world(1))->Click();
  };
  in();
  room.Run(0.3f);
  out();
  room.Run(0.3f);
  room.JoinLate(2);
  room.Run(0.5f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(room.bed(i)->hiding()) << i;
    EXPECT_TRUE(room.bed(i)->CanInteract()) << i;
  }
  int kept = room.net().service().eventCacheLength("r");
  for (int cycle = 0; cycle < 5; ++cycle) {
    in();
    room.Run(0.3f);
    out();
    room.Run(0.3f);
  }
  EXPECT_EQ(room.net().service().eventCacheLength("r"), kept) << "no hide is left kept";
  EXPECT_FALSE(room.own(1)->hiding);

  in();
  room.Run(0.3f);
  room.JoinLate(3);
  room.Run(0.5f);
  EXPECT_TRUE(room.bed(3)->hiding()) << "a hide still under way is replayed";
  EXPECT_EQ(room.bed(3)->occupant(), room.characterView(1));

  for (int i = 0; i < 4; ++i) {
    World::Scope scope(&room.world(i));
    room.bed(i)->ClearHiding();
  }
  room.Run(0.3f);
  room.JoinLate(4);
  room.Run(0.5f);
  EXPECT_FALSE(room.bed(4)->hiding()) << "the new day's clearing is what a joiner sees";
}

// The hider's game dies inside: its character goes, and the place is free again for
// the others and for whoever joins or comes back later.
TEST(HideableTest, APlaceWhoseHidersGameDiedIsFreeAgain) {
  InteractRoom room(4, 1);
  sim::CuttableLinks links(room.net().hub());
  room.client(1).SetTransportFactory([&] { return links.New(); });
  room.JoinLate(1);
  room.JoinLate(2);
  PressInteract(room.world(1));
  room.Run(0.3f);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(room.bed(i)->hiding()) << i;
  ASSERT_TRUE(links.Cut());
  ASSERT_TRUE(room.Until([&] { return room.character(0, 1) == nullptr; }));
  room.Run(0.2f);
  for (int i : {0, 2}) {
    EXPECT_FALSE(room.bed(i)->hiding()) << i;
    EXPECT_TRUE(room.bed(i)->CanInteract()) << i;
  }
  room.JoinLate(3);
  room.Run(0.5f);
  EXPECT_FALSE(room.bed(3)->hiding());
  room.Place(2, {3, 0, -4});
  PressInteract(room.world(2));
  room.Run(0.3f);
  for (int i : {0, 2, 3}) EXPECT_EQ(room.bed(i)->occupant(), room.characterView(2)) << i;
}

// Every hiding place shares the screen's get-out button: another player hiding
// somewhere else, as this client hears it, must leave this hider's way out alone.
TEST(HideableTest, AnotherPlayersUseOfAnotherPlaceLeavesTheHidersWayOut) {
  InteractRoom room(2);
  PressInteract(room.world(1));
  room.Run(0.3f);
  ASSERT_TRUE(room.own(1)->hiding);
  {
    World::Scope scope(&room.world(1));
    auto* wardrobe = room.world(1).CreateObject("Wardrobe")->AddComponent<Hideable>();
    // Sharing the bed's button is the point of the test: a place that rebound or cleared it for a
    // stranger would strand the real hider.
    wardrobe->button = room.bed(1)->button;
    // Called directly with the other player's view id, as if that player's use had just arrived on
    // this client.
    wardrobe->Interact(room.characterView(0));
    EXPECT_TRUE(wardrobe->hiding());
  }
  // Still exactly one listener: the wardrobe neither removed the bed's nor added its own.
  EXPECT_EQ(GetOut(room.world(1))->onClick.listenerCount(), 1u);
  {
    World::Scope scope(&room.world(1));
    GetOut(room.world(1))->Click();
  }
  room.Run(0.3f);
  EXPECT_FALSE(room.own(1)->hiding);
}

TEST(HideableTest, AnUnknownViewIdIsLoggedAndChangesNothing) {
  InteractRoom room(1);
  World::Scope scope(&room.world(0));
  // No character carries this id, so the bed stays free and the failure is logged a single time.
  room.bed(0)->Interact(4242);
  EXPECT_FALSE(room.bed(0)->hiding());
  EXPECT_EQ(LinesWith(room.log(0), "no character with view id 4242"), 1u);
}

}  // namespace
}  // namespace hollow::test
