#include <gtest/gtest.h>

#include "InteractFixture.h"
#include "monster/MonsterSenses.h"
#include "session/vocabulary.h"
#include "sim/CuttableLinks.h"

namespace hollow::test {
namespace {

constexpr Vec3 kAtFeet{0, -0.9f, -3.2f};  // in reach of client 0's character, on the floor

// Client 0 presses the button looking at the item.
void TakeByAiming(InteractRoom& room, int32_t view) {
  room.Place(0, {0, 0, -4});
  room.AimAt(0, room.item(0, view)->transform()->position());
  room.Run(0.02f);
  PressInteract(room.world(0));
}

void TakeDirect(InteractRoom& room, int i, int32_t view) {
  World::Scope scope(&room.world(i));
  Cutter* item = room.item(i, view);
  ASSERT_NE(item, nullptr);
  room.hand(i)->Take(item->object(), item);
}

// Where client `i` has the item: "held by N" (N = client whose character carries it),
// "free", or "gone".
std::string Where(InteractRoom& room, int i, int32_t view, int players) {
  Cutter* item = room.item(i, view);
  if (!item) return "gone";
  Transform* parent = item->transform()->parent();
  if (!parent) return item->carried() ? "carried by nobody" : "free";
  for (int k = 0; k < players; ++k)
    if (parent->object() == room.character(i, k)) return "held by " + std::to_string(k);
  return "under " + parent->object()->name();
}

// The whole life of an item as every client sees it, players joining late included.
TEST(TakeableBaseTest, TakenDroppedRetakenAndConsumedAsEveryClientAndLateJoinersSeeIt) {
  InteractRoom room(4, 2);
  int heard[2] = {0, 0};
  for (int i = 0; i < 2; ++i)
    MonsterSenses::Of(room.world(i)).onHeardSound = [&heard, i](Vec3) { ++heard[i]; };
  int32_t key = room.Spawn("Key", kAtFeet);
  room.Run(1);
  EXPECT_EQ(heard[0], 0) << "an item placed at the start lands silently";

  TakeByAiming(room, key);
  room.Run(0.3f);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Where(room, i, key, 2), "held by 0") << i;
  EXPECT_EQ(room.hand(0)->OnHandItem.get(), room.item(0, key)->object());
  EXPECT_EQ(room.item(0, key)->object()->layer(), CAMERA_LAYER) << "the holder draws it in hand";
  EXPECT_EQ(room.item(0, key)->GetComponent<Collider>()->enabled(), false);

  {
    World::Scope scope(&room.world(0));
    room.hand(0)->Drop();
  }
  room.Run(2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Where(room, i, key, 2), "free") << i;
  EXPECT_EQ(heard[0], 1) << "the host's monster hears the first landing, once";
  EXPECT_EQ(heard[1], 0) << "only the host reports sounds";
  EXPECT_EQ(room.item(0, key)->object()->layer(), INTERACT_LAYER);
  Vec3 lying = room.item(0, key)->transform()->position();
  EXPECT_LT(lying.y, -0.8f) << "it fell to the floor";

  TakeDirect(room, 1, key);
  room.Run(0.3f);
  room.JoinLate(2);
  room.Run(0.5f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Where(room, i, key, 3), "held by 1") << i;

  {
    World::Scope scope(&room.world(1));
    room.hand(1)->DestroyItem();
  }
  room.Run(0.3f);
  room.JoinLate(3);
  room.Run(0.5f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Where(room, i, key, 4), "gone") << i;
  EXPECT_EQ(room.world(3).Find("Key"), nullptr);
}

TEST(TakeableBaseTest, ALateJoinerSeesADroppedItemWhereItLies) {
  InteractRoom room(2, 1);
  int32_t key = room.Spawn("Key", kAtFeet);
  room.Run(1);
  TakeByAiming(room, key);
  room.Run(0.2f);
  room.Place(0, {-5, 0, 2});
  room.Run(0.2f);
  {
    World::Scope scope(&room.world(0));
    room.hand(0)->Drop();
  }
  room.Run(2);
  room.JoinLate(1);
  room.Run(1);
  Vec3 host = room.item(0, key)->transform()->position();
  Vec3 late = room.item(1, key)->transform()->position();
  EXPECT_LT(math::Distance(host, late), 0.3f);
  EXPECT_LT(math::Distance(host, Vec3(-5, -1, 2)), 1.5f) << "near where the carrier stood";
}

TEST(TakeableBaseTest, TakingWhileHoldingDropsTheFirstItem) {
  InteractRoom room(2);
  int32_t key = room.Spawn("Key", {0, 0, 0});
  int32_t saw = room.Spawn("Saw", kAtFeet);
  room.Run(1);
  TakeDirect(room, 0, key);
  room.Run(0.2f);
  TakeByAiming(room, saw);
  room.Run(1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Where(room, i, key, 2), "free") << i;
    EXPECT_EQ(Where(room, i, saw, 2), "held by 0") << i;
  }
  EXPECT_EQ(room.hand(0)->Handitem()->ItemName(), "Saw");
  EXPECT_EQ(LinesOf(room.log(0), "bırak"), 1u);
}

// The holder's character goes (its player dropped out without letting go): the item
// falls on every client instead of vanishing with the character, and later joiners
// find it where it lies.
TEST(TakeableBaseTest, AnItemFallsWhenItsHolderLeavesTheRoomMidCarry) {
  InteractRoom room(3, 2);
  int32_t key = room.Spawn("Key", {0, 0, 0});
  room.Run(1);
  room.Place(1, {4, 0, 3});
  TakeDirect(room, 1, key);
  room.Run(0.5f);
  ASSERT_EQ(Where(room, 0, key, 2), "held by 1");
  room.client(1).Disconnect();
  room.Run(2);
  EXPECT_EQ(Where(room, 0, key, 1), "free");
  EXPECT_EQ(LinesOf(room.log(0), "Key: its holder is gone; it falls"), 1u);
  Vec3 lying = room.item(0, key)->transform()->position();
  EXPECT_LT(math::Distance(lying, Vec3(4, -1, 3)), 1.5f);
  room.JoinLate(2);
  room.Run(1);
  ASSERT_NE(room.item(2, key), nullptr);
  EXPECT_LT(math::Distance(room.item(2, key)->transform()->position(), lying), 0.3f);
  // Free again: anybody may take it.
  TakeDirect(room, 2, key);
  room.Run(0.3f);
  EXPECT_EQ(Where(room, 0, key, 3), "held by 2");
}

// The holder's game dies (its link cut, no goodbye): the service takes its character
// away, and the item stays in the world where it hung on every client, free to take,
// and later joiners find it there.
TEST(TakeableBaseTest, AnItemOutlivesAHolderWhoseGameDied) {
  InteractRoom room(4, 1);
  sim::CuttableLinks links(room.net().hub());
  room.client(1).SetTransportFactory([&] { return links.New(); });
  room.JoinLate(1);
  room.JoinLate(2);
  int32_t key = room.Spawn("Key", {0, 0, 0});
  room.Run(1);
  room.Place(1, {4, 0, 3});
  TakeDirect(room, 1, key);
  room.Run(0.5f);
  ASSERT_EQ(Where(room, 0, key, 3), "held by 1");
  ASSERT_EQ(Where(room, 2, key, 3), "held by 1");
  ASSERT_TRUE(links.Cut());
  ASSERT_TRUE(room.Until([&] { return room.character(0, 1) == nullptr; }));
  room.Run(2);
  for (int i : {0, 2}) {
    ASSERT_EQ(Where(room, i, key, 3), "free") << i;
    EXPECT_LT(math::Distance(room.item(i, key)->transform()->position(), Vec3(4, -1, 3)), 1.5f)
        << i;
  }
  Vec3 lying = room.item(0, key)->transform()->position();
  room.JoinLate(3);
  room.Run(1);
  ASSERT_EQ(Where(room, 3, key, 4), "free");
  EXPECT_LT(math::Distance(room.item(3, key)->transform()->position(), lying), 0.3f);
  TakeDirect(room, 2, key);
  room.Run(0.3f);
  for (int i : {0, 2, 3}) EXPECT_EQ(Where(room, i, key, 4), "held by 2") << i;
}

// Forged calls from a guest: the item's take, drop and use-up only from its holder or
// the host. Each is refused on every client and the item stays in client 0's hand.
TEST(TakeableBaseTest, ForgedTakeDropAndDestroyFromAGuestAreRefused) {
  InteractRoom room(2);
  int32_t key = room.Spawn("Key", {0, 0, 0});
  room.Run(1);
  TakeDirect(room, 0, key);
  room.Run(0.3f);
  struct Forgery {
    std::string_view method;
    bool withArgument;
  };
  for (const Forgery& f :
       {Forgery{session::rpc::SetTakeRPC, true}, Forgery{session::rpc::SetDropRPC, false},
        Forgery{session::rpc::DestroyItem, false}}) {
    {
      World::Scope scope(&room.world(1));
      net::NetView* view = room.item(1, key)->PV.get();
      if (f.withArgument)
        view->RPC(f.method, net::RpcTarget::AllBuffered, room.characterView(1));
      else
        view->RPC(f.method, net::RpcTarget::AllBuffered);
    }
    room.Run(0.3f);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Where(room, i, key, 2), "held by 0") << f.method << i;
    EXPECT_EQ(LinesWith(room.log(0), "RPC \"" + std::string(f.method) + "\" on Key from actor"), 1u)
        << f.method;
  }
  // A free item may be taken by anybody, but only into their own hand.
  {
    World::Scope scope(&room.world(0));
    room.hand(0)->Drop();
  }
  room.Run(1);
  {
    World::Scope scope(&room.world(1));
    room.item(1, key)->PV->RPC(session::rpc::SetTakeRPC, net::RpcTarget::AllBuffered,
                               room.characterView(0));
  }
  room.Run(0.3f);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Where(room, i, key, 2), "free") << i;
  EXPECT_EQ(LinesWith(room.log(0), "is not its character"), 1u);
}

// Two players take a free item in the same frame: each takes it first on its own
// client, the host's copy decides, and in the end every client agrees and the other
// taker's hand is empty.
TEST(TakeableBaseTest, TwoPlayersTakingAtOnceEndWithOneHolderOnEveryClient) {
  InteractRoom room(3);
  int32_t key = room.Spawn("Key", {0, 0, 0});
  room.Run(1);
  TakeDirect(room, 1, key);
  TakeDirect(room, 2, key);
  room.Run(0.5f);
  std::string holder = Where(room, 0, key, 3);
  EXPECT_TRUE(holder == "held by 1" || holder == "held by 2") << holder;
  for (int i = 1; i < 3; ++i) EXPECT_EQ(Where(room, i, key, 3), holder) << i;
  int winner = holder == "held by 1" ? 1 : 2;
  EXPECT_TRUE(room.hand(winner)->holding());
  EXPECT_FALSE(room.hand(3 - winner)->holding()) << "the other taker let go";
  EXPECT_EQ(LinesWith(room.log(0), "RPC \"SetTakeRPC\" on Key from actor"), 1u)
      << "the host refused the later take";
  // The winner can drop it as usual, and the room agrees again.
  {
    World::Scope scope(&room.world(winner));
    room.hand(winner)->Drop();
  }
  room.Run(1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Where(room, i, key, 3), "free") << i;
}

// The owner of a character leaving with an item in hand: "drop" reaches the host,
// which releases it on every client (not buffered).
TEST(TakeableBaseTest, AQuittingHoldersDropReachesTheHostWhoReleasesTheItem) {
  InteractRoom room(2);
  int32_t key = room.Spawn("Key", {0, 0, 0});
  room.Run(1);
  TakeDirect(room, 1, key);
  room.Run(0.3f);
  room.world(1).Quit();
  room.Run(0.5f);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Where(room, i, key, 2), "free") << i;
}

}  // namespace
}  // namespace hollow::test
