/*
 * Loads the "House" scene into a fresh world and checks its wiring against what the interaction
 * code expects. The first two tests mostly read the loaded objects: doors, hiding places, garage
 * door, elevator buttons and item spawner. Door tests also call Interact and step the world until
 * the leaves finish swinging, since the open flag flips at once but the angle needs simulated
 * time. The last test asks the navigation mesh for a path through each doorway, before and after
 * opening.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "interaction/AutomaticDoor.h"
#include "interaction/DoorSwing.h"
#include "interaction/DoorTrigger.h"
#include "interaction/Elevatorbutton.h"
#include "interaction/Hideable.h"
#include "interaction/Interactable.h"
#include "interaction/ItemSpawner.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/nav/ColliderGeometry.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/Rigidbody.h"

namespace hollow::test {
namespace {

// GoogleTest builds a new fixture per test, so doors opened in one test are shut again in the
// next.
class HouseInteractionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running on an empty world.
    ASSERT_TRUE(world.scenes().LoadScene("House"));
    world.Step(0.02f);
    world.Step(0.02f);
  }
  // Doors are recognised by layer 11 alone; an Interactable on another layer is left out.
  std::vector<Interactable*> HingedDoors() {
    std::vector<Interactable*> out;
    for (Interactable* i : world.FindObjectsOfType<Interactable>(true))
      if (i->object()->layer() == 11) out.push_back(i);
    return out;
  }
  /// A path for the monster's agent over a mesh baked from the scene as it is now.
  NavPath PathNow(Vec3 from, Vec3 to) {
    NavWorld& nav = NavWorld::Of(world);
    EXPECT_TRUE(nav.Bake(ColliderGeometry::Collect(world)));
    return nav.mesh() ? nav.mesh()->CalculatePath(from, to) : NavPath{};
  }
  World world;
  // Declared after world, so it is built once world exists and destroyed before it.
  World::Scope scope{&world};
};

TEST_F(HouseInteractionTest, TenHingedDoorsSwingOnUseAndEveryUsableThingHasATip) {
  auto doors = HingedDoors();
  // Fatal, because an empty list would let the loops below pass without checking anything.
  ASSERT_EQ(doors.size(), 10u);
  for (Interactable* door : doors) {
    EXPECT_TRUE(door->UseHand()) << door->describe();
    EXPECT_FALSE(door->TipText().empty()) << door->describe();
    EXPECT_TRUE(door->GetComponent<Rigidbody>()->isKinematic) << door->describe();
    auto* swing = door->transform()->parent()->object()->GetComponent<DoorSwing>();
    // Fatal, as the loop after the swing dereferences the same component unchecked.
    ASSERT_NE(swing, nullptr) << door->describe();
    door->Interact(0);
    EXPECT_TRUE(door->open);
  }
  // 60 steps of 0.02 s give 1.2 s, in which each leaf must reach exactly 90 degrees.
  for (int i = 0; i < 60; ++i) world.Step(0.02f);
  for (Interactable* door : doors) {
    auto* swing = door->transform()->parent()->object()->GetComponent<DoorSwing>();
    EXPECT_EQ(swing->angle(), 90) << door->describe();
    EXPECT_TRUE(door->GetComponent<Collider>()->isTrigger) << door->describe();
  }
  auto places = world.FindObjectsOfType<Hideable>(true);
  EXPECT_GE(places.size(), 4u);
  for (Hideable* h : places) {
    EXPECT_TRUE(h->UseHand()) << h->describe();
    EXPECT_FALSE(h->TipText().empty()) << h->describe();
    EXPECT_TRUE(h->button) << h->describe();
    EXPECT_EQ(h->OnHideIn.persistentCalls().size(), 1u) << h->describe();
  }
}

TEST_F(HouseInteractionTest, TheGarageDoorTheElevatorAndTheSpawnerAreWired) {
  AutomaticDoor* garage = world.FindObjectOfType<AutomaticDoor>();
  ASSERT_NE(garage, nullptr);
  EXPECT_TRUE(garage->m_triggerA && garage->m_triggerB && garage->m_triggersParent);
  EXPECT_TRUE(garage->m_triggersParent->activeSelf()) << "the garage door works from the start";
  auto buttons = world.FindObjectsOfType<Elevatorbutton>(true);
  EXPECT_EQ(buttons.size(), 4u);
  for (Elevatorbutton* b : buttons) {
    EXPECT_TRUE(b->Manager) << b->describe();
    EXPECT_EQ(b->Event.persistentCalls().size(), 1u) << b->describe();
  }
  ItemSpawner* spawner = world.FindObjectOfType<ItemSpawner>();
  ASSERT_NE(spawner, nullptr);
  // Fourteen points in the rooms and the puzzle's stash.
  EXPECT_EQ(spawner->Points.size(), 15u) << "not in a room: nothing placed";
  // A set drops repeats: Key, Key, Cutter counts as 2 and fails the minimum of three kinds.
  std::set<std::string> names;
  for (const Ref<Item>& item : spawner->Items) {
    ASSERT_TRUE(item);
    names.insert(item->itemName);
    EXPECT_FALSE(item->id.empty()) << item->itemName;
    // itemName doubles as the template's file name, so "Key" needs templates/Items/Key.json.
    EXPECT_TRUE(std::filesystem::exists(world.contentDir() + "/templates/Items/" + item->itemName +
                                        ".json"))
        << item->itemName;
  }
  EXPECT_TRUE(names.count("Key") && names.count("Cutter")) << "the escape routes need them";
  EXPECT_GE(names.size(), 3u);
}

// The monster walks through doorways whether their doors are shut or open: the leaves
// move with kinematic bodies and stay out of the bake.
TEST_F(HouseInteractionTest, TheMonstersPathsGoThroughDoorwaysShutOrOpen) {
  struct Way {
    const char* door;
    Vec3 from, to;  // either side of the door, 1.5 m off
  };
  std::vector<Way> ways;
  for (Interactable* door : HingedDoors()) {
    // Two levels above the leaf, past the parent that carries DoorSwing. Endpoints are taken once,
    // while shut, so both passes test the same ones.
    Transform* frame = door->transform()->parent()->parent();
    Vec3 across = frame->forward() * 1.5f;
    ways.push_back({door->object()->transform()->parent()->parent()->object()->name().c_str(),
                    frame->position() - across, frame->position() + across});
  }
  // Shut must come first: Interact toggles the doors and nothing closes them again.
  for (bool open : {false, true}) {
    if (open) {
      for (Interactable* door : HingedDoors()) door->Interact(0);
      for (int i = 0; i < 60; ++i) world.Step(0.02f);
    }
    // Shut: the mesh the scene baked when it loaded; open: baked again as the doors stand.
    NavWorld& nav = NavWorld::Of(world);
    ASSERT_NE(nav.mesh(), nullptr);
    EXPECT_FLOAT_EQ(nav.settings().agentRadius, 0.3f) << "the scene's own bake settings";
    if (open) {
      ASSERT_TRUE(nav.Bake(ColliderGeometry::Collect(world)));
    }
    for (const Way& w : ways) {
      NavPath path = nav.mesh()->CalculatePath(w.from, w.to);
      // Needed beside the length check, which a path ending early at the leaf would also pass.
      EXPECT_EQ(path.status, NavPathStatus::Complete) << w.door << (open ? " open" : " shut");
      // The endpoints lie 3 m apart, leaving 0.6 m for bends but not for a detour through another
      // room.
      EXPECT_LT(path.Length(), 3.6f)
          << w.door << (open ? " open" : " shut") << ": straight through its doorway";
    }
  }
}

}  // namespace
}  // namespace hollow::test
