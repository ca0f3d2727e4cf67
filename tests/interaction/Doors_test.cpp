/*
 * Drives doors, an elevator cabin and a powered button in bare worlds by calling their methods
 * directly, then steps time by hand and reads the resulting state. The automatic door tests share
 * a fixture: Build makes the door, its two volumes and an actor, and Enter and Exit hand that
 * actor's collider to a volume, which changes the door's state and clip. Build must run before the
 * other helpers, because the fixture's pointers are null until then. The remaining tests make
 * their own world and one object each, and some read the newest log entry to tell a refused call
 * from a silent one.
 */
#include <gtest/gtest.h>

#include "interaction/AutomaticDoor.h"
#include "interaction/Door.h"
#include "interaction/DoorSlide.h"
#include "interaction/DoorTrigger.h"
#include "interaction/ElevatorCabin.h"
#include "interaction/Elevatorbutton.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"

namespace hollow::test {
namespace {

// An automatic door with its two volumes, built in code; actors are moved in and out
// by calling the volumes as the physics would.
class AutomaticDoorTest : public ::testing::Test {
 protected:
  // May be called repeatedly in one test: each call adds another door, volumes and actor to the
  // same world and repoints the fixture's members, so the helpers then act on the newest set while
  // the older ones stay in the world.
  void Build(bool locked = false, bool jammed = false, bool needPower = false) {
    World::Scope scope(&world);
    Object* o = world.CreateObject("AutomaticDoor");
    o->SetActive(false);  // woken once its settings are in, as a scene file gives them
    Object* triggers = world.CreateObject("Triggers", o->transform());
    anim = o->AddComponent<Animation>();
    anim->clipNames = {"openA", "openB", "closeA", "closeB"};
    // One second per clip, which is why the slide test's runs of 1.2 seconds are enough to reach
    // the end of a movement.
    anim->clipLengths = {1, 1, 1, 1};
    door = o->AddComponent<AutomaticDoor>();
    for (int side = 0; side < 2; ++side) {
      Object* volume = world.CreateObject(side ? "TriggerB" : "TriggerA", triggers->transform());
      volume->AddComponent<BoxCollider>()->isTrigger = true;
      DoorTrigger* t = volume->AddComponent<DoorTrigger>();
      // Side 0 is volume A and side 1 is volume B; the door's state reads 1 when opened from A, 2
      // when opened from B and 0 when closed.
      t->triggerID = side;
      t->m_automaticDoor = door;
      (side ? b : a) = t;
    }
    door->m_doorAnimation = anim;
    door->m_triggerA = a;
    door->m_triggerB = b;
    door->m_triggersParent = triggers;
    door->m_open_A_Name = "openA";
    door->m_open_B_Name = "openB";
    door->m_close_A_Name = "closeA";
    door->m_close_B_Name = "closeB";
    door->m_locked = locked;
    door->m_jamned = jammed;
    door->m_needPower = needPower;
    o->SetActive(true);
    actor = world.CreateObject("Actor");
    actor->setTag("Player");
    actorCollider = actor->AddComponent<BoxCollider>();
    world.Step(0);
  }
  // Advances in fixed steps of 0.02 seconds, so the time covered is rounded to whole steps and may
  // differ slightly from the request.
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 0.02f) world.Step(0.02f);
  }
  bool triggersOn() { return door->m_triggersParent->activeSelf(); }
  void Enter(DoorTrigger* t) { t->OnTriggerEnter(actorCollider); }
  void Exit(DoorTrigger* t) { t->OnTriggerExit(actorCollider); }

  World world{WorldOptions{"doors", "", ""}};
  AutomaticDoor* door = nullptr;
  Animation* anim = nullptr;
  DoorTrigger* a = nullptr;
  DoorTrigger* b = nullptr;
  Object* actor = nullptr;
  Collider* actorCollider = nullptr;
};

TEST_F(AutomaticDoorTest, AnActorWalkingThroughFromAOpensWithAAndClosesWithACloseOnceBothAreEmpty) {
  Build();
  World::Scope scope(&world);
  Enter(a);
  EXPECT_EQ(door->state(), 1);
  EXPECT_EQ(anim->currentClip(), "openA");
  Enter(b);  // already open from A: nothing
  EXPECT_EQ(door->state(), 1);
  EXPECT_EQ(anim->currentClip(), "openA");
  Exit(a);  // still on B
  EXPECT_EQ(door->state(), 1);
  // The closing clip follows the side the door was opened from, not the volume left last: the
  // actor leaves B here, yet "closeA" plays.
  Exit(b);
  EXPECT_EQ(door->state(), 0);
  EXPECT_EQ(anim->currentClip(), "closeA");
  Enter(b);
  EXPECT_EQ(anim->currentClip(), "openB");
  EXPECT_EQ(door->state(), 2);
}

TEST_F(AutomaticDoorTest, OneFlagPerVolumeSoTheDoorMayCloseOnAnActorStillInside) {
  Build();
  World::Scope scope(&world);
  Enter(a);
  Enter(a);  // a second actor in the same volume
  // Both entries set the same flag, so a single exit clears it and the door closes as if the
  // volume were empty.
  Exit(a);
  EXPECT_EQ(door->state(), 0);
}

TEST_F(AutomaticDoorTest, OtherTagsAreIgnored) {
  Build();
  World::Scope scope(&world);
  // The tag is looked at when the callback runs, so changing it on the existing actor is enough.
  actor->setTag("Untagged");
  Enter(a);
  EXPECT_EQ(door->state(), 0);
  EXPECT_FALSE(a->m_actorOnTrigger);
  actor->setTag("Enemy");
  Enter(a);
  EXPECT_EQ(door->state(), 1) << "the monster opens automatic doors by walking in";
}

TEST_F(AutomaticDoorTest, LockedJammedAndUnpoweredDoorsWaitForTheScene) {
  struct Case {
    bool locked, jammed, power;
    bool opensAfterPower;  // SetPower alone lets actors through
  };
  // The rows are locked, jammed, lacking power, and locked as well as lacking power. The last one
  // shows that power does not override a lock: the volumes come on, but entering leaves the state
  // at 0.
  for (Case c : {Case{true, false, false, false}, Case{false, true, false, true},
                 Case{false, false, true, true}, Case{true, false, true, false}}) {
    Build(c.locked, c.jammed, c.power);
    World::Scope scope(&world);
    EXPECT_FALSE(triggersOn());
    door->SetPower();
    EXPECT_TRUE(triggersOn());
    Enter(a);
    EXPECT_EQ(door->state() == 1, c.opensAfterPower) << c.locked << c.jammed << c.power;
    // Empties the volume again, so that the later entries start from a closed door in the rows
    // where this one opened it.
    Exit(a);
    door->Unlock();
    Run(0.5f);
    if (c.locked) {
      Enter(a);
      EXPECT_EQ(door->state(), 0) << "still locked during the unlock's second";
      Exit(a);
    }
    // Together with the 0.5 seconds above this makes about 1.1, just past the unlock's one second.
    Run(0.6f);
    EXPECT_FALSE(door->m_locked);
    EXPECT_FALSE(door->m_jamned);
    Enter(a);
    EXPECT_EQ(door->state(), 1);
    Exit(a);
  }
}

TEST_F(AutomaticDoorTest, TheLeafSlidesOpenWithAnOpeningClipAndBackWithAClosingOne) {
  Build();
  World::Scope scope(&world);
  Object* leaf = world.CreateObject("Leaf", door->transform());
  Object* o = door->object();
  // Switched off while the slide is added and filled in, so that it wakes with its clips, leaf and
  // offset already set.
  o->SetActive(false);
  auto* slide = o->AddComponent<DoorSlide>();
  slide->anim = anim;
  slide->openClips = {"openA", "openB"};
  slide->closeClips = {"closeA", "closeB"};
  slide->leaf = leaf->transform();
  slide->openOffset = {1.5f, 0, 0};
  o->SetActive(true);
  Enter(b);
  Run(1.2f);
  EXPECT_NEAR(leaf->transform()->localPosition().x, 1.5f, 1e-4f);
  Exit(b);
  Run(1.2f);
  EXPECT_NEAR(leaf->transform()->localPosition().x, 0, 1e-4f);
}

TEST(ElevatorCabinTest, TheCabinTravelsBetweenItsStopsAndRefusesOthers) {
  World world(WorldOptions{"cabin", "", ""});
  World::Scope scope(&world);
  Object* ground = world.CreateObject("Ground");
  Object* upper = world.CreateObject("Upper");
  upper->transform()->setPosition({0, 3.2f, 0});
  Object* o = world.CreateObject("Cabin");
  auto* cabin = o->AddComponent<ElevatorCabin>();
  cabin->stops = {ground->transform(), upper->transform()};
  cabin->speed = 2;
  cabin->Up();
  // The trip of 3.2 m at speed 2 takes 1.6 seconds; 100 steps of 0.02 give 2, leaving time to
  // spare.
  for (int i = 0; i < 100; ++i) world.Step(0.02f);
  EXPECT_NEAR(o->transform()->position().y, 3.2f, 1e-4f);
  cabin->Up();  // already at the top
  EXPECT_EQ(cabin->current, 1);
  // With two stops the valid indices are 0 and 1, so 5 is refused with a warning and the current
  // stop is kept.
  cabin->GoTo(5);
  EXPECT_EQ(cabin->current, 1);
  EXPECT_EQ(world.log().entries().back().level, LogLevel::Warning);
  cabin->Down();
  for (int i = 0; i < 100; ++i) world.Step(0.02f);
  EXPECT_NEAR(o->transform()->position().y, 0, 1e-4f);
}

TEST(DoorTest, InteractHidesTheDoorOnceAndTheContractCallChangesNothing) {
  World world(WorldOptions{"door", "", ""});
  World::Scope scope(&world);
  Object* o = world.CreateObject("Door");
  Door* door = o->AddComponent<Door>();
  // The overload taking a number only logs an error; the one without arguments is what opens the
  // door.
  door->Interact(7);
  EXPECT_TRUE(o->activeSelf());
  EXPECT_EQ(world.log().entries().back().level, LogLevel::Error);
  door->Interact();
  EXPECT_FALSE(o->activeSelf());
  EXPECT_TRUE(door->isOpen());
  // Shown again by hand so that a second hiding would be noticed.
  o->SetActive(true);
  door->Interact();  // once only
  EXPECT_TRUE(o->activeSelf());
  EXPECT_TRUE(door->CanInteract());
}

TEST(ElevatorbuttonTest, RunsItsEventOnlyWithElectricity) {
  World world(WorldOptions{"lift", "", ""});
  World::Scope scope(&world);
  Object* o = world.CreateObject("Button");
  auto* power = o->AddComponent<ElectricManager>();
  auto* button = o->AddComponent<Elevatorbutton>();
  button->Manager = power;
  int runs = 0;
  button->Event.AddListener([&] { ++runs; });
  EXPECT_TRUE(button->UseHand());
  // The button accepts a use even without power; the power is checked inside Interact, which then
  // simply does not run the event.
  EXPECT_TRUE(button->CanInteract());
  button->Interact(0);
  EXPECT_EQ(runs, 0);
  power->SetElectric(true);
  button->Interact(0);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace hollow::test
