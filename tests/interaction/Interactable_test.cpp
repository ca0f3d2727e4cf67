#include <gtest/gtest.h>

#include "InteractFixture.h"
#include "interaction/DoorSwing.h"

namespace hollow::test {
namespace {

// A door used twice (from two clients) ends closed everywhere, its leaf swung back
// and solid again. Players who join later replay the uses: after the first one they
// see it open, after both they see it closed.
TEST(InteractableTest, ADoorUsedTwiceEndsClosedForEverybodyAndForALateJoiner) {
  InteractRoom room(4, 2);
  PressInteract(room.world(0));
  room.Run(1);
  room.JoinLate(2);
  room.Run(1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(room.door(i)->open) << i;
    auto* leaf = room.door(i)->GetComponent<Collider>();
    EXPECT_TRUE(leaf->isTrigger) << "an open door blocks nobody, on client " << i;
  }
  // The open leaf stands across the corridor west of the hinge; aim at it from the side.
  room.Place(1, {-2, 0, -3.1f}, 90);
  PressInteract(room.world(1));
  room.Run(1);
  room.JoinLate(3);
  room.Run(1);
  for (int i = 0; i < 4; ++i) {
    Interactable* door = room.door(i);
    ASSERT_NE(door, nullptr) << i;
    EXPECT_FALSE(door->open) << i;
    auto* swing = door->transform()->parent()->object()->GetComponent<DoorSwing>();
    EXPECT_EQ(swing->angle(), 0) << i;
    EXPECT_FALSE(door->GetComponent<Collider>()->isTrigger) << "a shut door blocks, on " << i;
  }
}

// Two uses sent in the same frame from two clients toggle the door twice everywhere.
TEST(InteractableTest, TwoNearlySimultaneousUsesLeaveTheDoorAsItWas) {
  InteractRoom room(2);
  int uses[2] = {0, 0};
  for (int i = 0; i < 2; ++i)
    room.door(i)->OnInteractEvent().AddListener([&uses, i] { ++uses[i]; });
  room.Place(1, {0.2f, 0, -4});
  PressInteract(room.world(0));
  PressInteract(room.world(1));
  room.Run(1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(uses[i], 2) << i;
    EXPECT_FALSE(room.door(i)->open) << i;
  }
  EXPECT_EQ(LinesWith(room.log(0), "dropped"), 0u) << "anybody may use a door";
}

// The monster's way: CallInteract sends the door's own view id; any argument works.
TEST(InteractableTest, CallInteractOpensTheDoorOnEveryClientWhateverTheArgument) {
  InteractRoom room(2);
  {
    World::Scope scope(&room.world(0));
    room.door(0)->CallInteract();
  }
  room.Run(0.2f);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(room.door(i)->open) << i;
  {
    World::Scope scope(&room.world(1));
    room.door(1)->Interact(-12345);
  }
  EXPECT_FALSE(room.door(1)->open);
}

// A quick open-close pair leaves only "close" pending; CantInteract is for good.
TEST(InteractableTest, OpenableLeavesNoStaleTriggerAndCantInteractStays) {
  InteractRoom room(1);
  Interactable* door = room.door(0);
  Animator* anim = door->anim.get();
  World::Scope scope(&room.world(0));
  door->Openable();
  EXPECT_TRUE(anim->GetTrigger("open"));
  door->Openable();
  EXPECT_FALSE(anim->GetTrigger("open"));
  EXPECT_TRUE(anim->GetTrigger("close"));
  EXPECT_FALSE(door->open);

  EXPECT_TRUE(door->CanInteract());
  door->CantInteract();
  PressInteract(room.world(0));
  room.Run(3.5f);
  EXPECT_FALSE(door->CanInteract());
  EXPECT_FALSE(door->open) << "an unusable door is refused";
  EXPECT_EQ(LinesOf(room.log(0), "Cannot interact with this item."), 1u);
}

TEST(InteractableTest, SoundsPickFromTheirListsAndNeedASource) {
  InteractRoom room(1);
  Interactable* door = room.door(0);
  World::Scope scope(&room.world(0));
  door->PlayOpeningSound();
  EXPECT_TRUE(door->source->isPlaying());
  door->source->Stop();
  door->openClip.clear();
  door->PlayOpeningSound();  // an empty list plays nothing
  EXPECT_FALSE(door->source->isPlaying());
  door->source = nullptr;
  door->PlayClosingSound();  // no source: nothing, and no crash
}

}  // namespace
}  // namespace hollow::test
