#include <gtest/gtest.h>

#include <cmath>

#include "InteractFixture.h"

namespace hollow::test {
namespace {

// One player aiming from (4.5, 0, -4), between the bed (west) and the locker (east).
class AimTest : public ::testing::Test {
 protected:
  AimTest() {
    room.Place(0, kStand);
    World::Scope scope(&room.world(0));
    for (auto& [name, usable] :
         {std::pair<std::string, IInteractable*>{"bed", room.bed(0)}, {"locker", room.locker(0)}}) {
      usable->setInteractWhenEnter(true);
      usable->OnPointerEnter().AddListener([this, n = name] { events.push_back(n + " enter"); });
      usable->OnPointerExit().AddListener([this, n = name] { events.push_back(n + " exit"); });
    }
  }
  /// Turns the character and its camera so the aim ray goes through `target`.
  void Aim(Vec3 target) {
    room.AimAt(0, target);
    room.Run(0.06f);
  }
  bool hover() { return room.driver(0)->image2->enabled(); }

  static constexpr Vec3 kStand{4.5f, 0, -4};
  static constexpr Vec3 kBed{3, 0.7f, -2.6f};
  static constexpr Vec3 kLocker{6, 0.7f, -2.6f};
  static constexpr Vec3 kNothing{4.5f, 0.7f, 3};
  InteractRoom room{1};
  std::vector<std::string> events;
};

TEST_F(AimTest, AimingStraightFromOneObjectToAnotherKeepsTheFirstEntered) {
  room.locker(0)->setUseHand(true);
  Aim(kBed);
  EXPECT_TRUE(hover());
  Aim(kLocker);  // no untagged space in between: nothing happens
  EXPECT_EQ(events, (std::vector<std::string>{"bed enter"}));
  Aim(kNothing);
  EXPECT_FALSE(hover());
  Aim(kLocker);
  EXPECT_EQ(events, (std::vector<std::string>{"bed enter", "bed exit", "locker enter"}));
}

TEST_F(AimTest, ATaggedObjectThatIgnoresAimingRunsNoExit) {
  Aim(kBed);
  room.bed(0)->setInteractWhenEnter(false);
  Aim(kBed);  // still there, but it no longer reacts: the record stays
  room.bed(0)->setInteractWhenEnter(true);
  room.locker(0)->setInteractWhenEnter(false);
  Aim(kLocker);
  EXPECT_EQ(events, (std::vector<std::string>{"bed enter"}));
  EXPECT_TRUE(hover());
}

TEST_F(AimTest, ATaggedColliderWithoutTheContractRunsThePendingExitButKeepsTheHoverCursor) {
  int32_t key = room.Spawn("Key", {4.5f, -0.9f, -3.2f});
  room.Run(1);
  Aim(kBed);
  Aim(room.item(0, key)->transform()->position());
  EXPECT_EQ(events, (std::vector<std::string>{"bed enter", "bed exit"}));
  EXPECT_TRUE(hover()) << "the key is tagged \"Interact\"";
}

// An object used with an item fires its enter event only while that item is held,
// but is recorded either way, so its exit still runs.
TEST_F(AimTest, AnItemUsedObjectEntersOnlyWithItsPointerItem) {
  room.locker(0)->setPointerClassName("Key");
  Aim(kLocker);
  Aim(kNothing);
  EXPECT_EQ(events, (std::vector<std::string>{"locker exit"}));
}

// ---- using

TEST(InteractMainTest, ACarriableItemThatIsAlsoUsableIsTakenAndUsed) {
  InteractRoom room(1);
  int32_t view = room.Spawn("Saw", {0, -0.9f, -3.2f});
  room.Run(1);
  Cutter* saw = room.item(0, view);
  ASSERT_NE(saw, nullptr);
  Interactable* usable = nullptr;
  int uses = 0;
  {
    World::Scope scope(&room.world(0));
    usable = saw->object()->AddComponent<Interactable>();
    usable->setUseHand(true);
    usable->OnInteractEvent().AddListener([&] { ++uses; });
  }
  room.AimAt(0, saw->transform()->position());
  PressInteract(room.world(0));
  room.Run(0.2f);
  EXPECT_EQ(room.hand(0)->OnHandItem.get(), saw->object());
  EXPECT_TRUE(saw->carried());
  EXPECT_EQ(uses, 1);
}

TEST(InteractMainTest, TheMatchingItemUsesTheObjectAndIsConsumedEverywhere) {
  InteractRoom room(2);
  int32_t view = room.Spawn("Cutter", {0, 0, 0});
  room.Run(0.5f);
  {
    World::Scope scope(&room.world(1));
    Cutter* cutter = room.item(1, view);
    room.hand(1)->Take(cutter->object(), cutter);
  }
  room.Run(0.5f);
  int uses = 0;
  room.locker(0)->OnInteractEvent().AddListener([&] { ++uses; });
  room.Place(1, {6, 0, -4});
  PressInteract(room.world(1));
  room.Run(0.5f);
  EXPECT_EQ(LinesOf(room.log(1), "Interacting with Cutter using Cutter"), 1u);
  EXPECT_EQ(uses, 1) << "the use reached the host";
  EXPECT_FALSE(room.hand(1)->holding());
  for (int i = 0; i < 2; ++i) EXPECT_EQ(room.item(i, view), nullptr) << "consumed on " << i;
  EXPECT_EQ(LinesOf(room.log(1), "yoket"), 1u);
}

// The keyboard's use key: E by default, with no key settings in the scene.
TEST(InteractMainTest, TheUseKeyUsesWhatTheAimRestsOnAndGetsOutOfAHidingPlace) {
  InteractRoom room(1);
  auto press = [&room] {
    Input& input = room.world(0).input();
    input.PushKey(KeyCode::E, true);
    room.Run(0.1f);
    input.PushKey(KeyCode::E, false);
    room.Run(0.1f);
  };
  int doorUses = 0;
  room.door(0)->OnInteractEvent().AddListener([&] { ++doorUses; });
  press();
  EXPECT_EQ(doorUses, 1) << "the door the character faces";

  room.Place(0, {3, 0, -4});  // in front of the bed
  press();
  EXPECT_TRUE(room.own(0)->hiding) << "one press hides and does not get out again";
  EXPECT_TRUE(room.bed(0)->hiding());
  press();
  EXPECT_FALSE(room.own(0)->hiding);
  EXPECT_FALSE(room.bed(0)->hiding());
  Vec3 out = room.own(0)->transform()->position();
  EXPECT_LT(math::Distance(Vec3(out.x, 0, out.z), Vec3(kBedOut.x, 0, kBedOut.z)), 0.1f);
  EXPECT_EQ(doorUses, 1);
}

// Refusals: without an item, and with the wrong one (logged first). A second refusal
// within 3 seconds replaces the tip, which then clears 3 seconds after it.
TEST(InteractMainTest, RefusalTipsReplaceEachOtherAndClearThreeSecondsAfterTheLast) {
  InteractRoom room(1);
  room.Place(0, {6, 0, -4});
  PressInteract(room.world(0));
  room.Run(0.1f);
  EXPECT_EQ(room.driver(0)->tip(), "The chain holds");
  EXPECT_EQ(LinesOf(room.log(0), "Cannot interact with this item."), 1u);

  int32_t view = room.Spawn("Key", {0, 0, 0});
  room.Run(1.4f);
  {
    World::Scope scope(&room.world(0));
    room.locker(0)->setTipText("Not with a key");
    room.hand(0)->Take(room.item(0, view)->object(), room.item(0, view));
  }
  PressInteract(room.world(0));
  room.Run(0.1f);
  EXPECT_EQ(room.driver(0)->tip(), "Not with a key");
  EXPECT_EQ(LinesOf(room.log(0), "Interacting with Cutter using Key"), 1u);
  EXPECT_EQ(LinesOf(room.log(0), "Cannot interact with this item."), 2u);
  room.Run(2);  // past 3 s after the first refusal
  EXPECT_EQ(room.driver(0)->tip(), "Not with a key");
  room.Run(1.1f);
  EXPECT_EQ(room.driver(0)->tip(), "");
}

// Without a NetView the use is local and the item stays in hand.
TEST(InteractMainTest, AnItemUseWithoutANetViewIsLocalAndKeepsTheItem) {
  InteractRoom room(2);
  int32_t view = room.Spawn("Cutter", {0, 0, 0});
  room.Run(0.5f);
  {
    World::Scope scope(&room.world(0));
    room.world(0).Destroy(room.locker(0)->GetComponent<net::NetView>());
  }
  room.Run(0.1f);
  Interactable* locker = room.world(0).Find("Locker")->GetComponent<Interactable>();
  int uses = 0;
  locker->OnInteractEvent().AddListener([&] { ++uses; });
  {
    World::Scope scope(&room.world(0));
    room.hand(0)->Take(room.item(0, view)->object(), room.item(0, view));
  }
  room.Place(0, {6, 0, -4});
  PressInteract(room.world(0));
  room.Run(0.3f);
  EXPECT_EQ(uses, 1);
  EXPECT_TRUE(room.hand(0)->holding());
  EXPECT_NE(room.item(1, view), nullptr);
}

}  // namespace
}  // namespace hollow::test
