#include <gtest/gtest.h>

#include <cmath>

#include "interaction/Cutter.h"
#include "interaction/Interactable.h"
#include "platform/engine/SceneManager.h"
#include "platform/net/NetClient.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"
#include "player/PlayerController.h"
#include "session/PlayerManager.h"
#include "sim/OfflinePractice.h"

namespace hollow::test {
namespace {

// A headless offline practice day in House, driven as a headless run is: the
// character is put in front of a door and of an item, and a finger on
// "InteractButton" (through the screen's own pointer routing) uses them. What a run
// would print is read through reflection.
class HouseRunTest : public ::testing::Test {
 protected:
  HouseRunTest() {
    EXPECT_TRUE(sim::StartPractice(world, "House"));
    UISystem::Of(world);  // the screen's pointer routing, as a window has it
    world.Step(0);
  }
  PlayerController* Character() {
    for (float t = 0; t < 15; t += 0.02f) {
      if (PlayerManager* d = PlayerManager::instance; d && d->CurrentPlayerController)
        return d->CurrentPlayerController.get();
      world.Step(0.02f);
    }
    return nullptr;
  }
  /// A finger taps the on-screen "InteractButton".
  void Tap() {
    Object* button = world.Find("Canvas/PlayablePanel/InteractButton");
    ASSERT_NE(button, nullptr);
    Vec2 at = UISystem::ScreenRectOf(*button->GetComponent<UIRect>()).center();
    world.input().PushTouch(7, TouchPhase::Began, at);
    world.Step(0.02f);
    world.input().PushTouch(7, TouchPhase::Ended, at);
    world.Step(0.02f);
  }
  /// Stands the character `distance` m from `target` on the first free side and aims
  /// the camera at it; false when no side sees it.
  bool StandAndAim(PlayerController* pc, Vec3 target, float floorY, Object* expect) {
    for (float angle = 0; angle < 360; angle += 45) {
      float a = angle * math::kDeg2Rad;
      Vec3 feet{target.x - std::sin(a) * 1.1f, floorY, target.z - std::cos(a) * 1.1f};
      pc->transform()->SetPositionAndRotation(feet + Vec3(0, 1.02f, 0), math::Euler(0, angle, 0));
      Vec3 eye = pc->cameraTransform->position();
      Vec3 d = target - eye;
      float pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * math::kRad2Deg;
      pc->cameraTransform->setLocalEulerAngles({pitch, 0, 0});
      RaycastHit hit;
      if (Physics::Raycast(eye, d, hit, 2.4f, 2305) && hit.collider->object() == expect)
        return true;
    }
    return false;
  }
  std::string Print(Object* o, const char* component, const char* field) {
    Component* c = o->GetComponent(*TypeInfo::Find(component));
    return c->Type().FindField(field)->get(*c).describe();
  }
  World world{WorldOptions{"house", "", ""}};
  World::Scope scope{&world};
};

TEST_F(HouseRunTest, AClickOnInteractButtonOpensADoorAndPicksAnItemUp) {
  PlayerController* pc = Character();
  ASSERT_NE(pc, nullptr);
  Interactable* door =
      world.Find("House/Doors/Door_LivingRoom/Hinge/Leaf")->GetComponent<Interactable>();
  EXPECT_EQ(Print(door->object(), "Interactable", "open"), Value(false).describe());
  ASSERT_TRUE(StandAndAim(pc, door->transform()->position(), 0, door->object()));
  Tap();
  EXPECT_TRUE(door->open);
  EXPECT_EQ(Print(door->object(), "Interactable", "open"), Value(true).describe());

  auto items = world.FindObjectsOfType<Cutter>();
  ASSERT_GE(items.size(), 3u) << "the host placed the items";
  Cutter* chosen = nullptr;
  for (Cutter* item : items) {
    Vec3 at = item->transform()->position();
    float floorY = at.y > 2.5f ? 3.2f : 0.0f;
    if (StandAndAim(pc, at, floorY, item->object())) {
      chosen = item;
      break;
    }
  }
  ASSERT_NE(chosen, nullptr) << "some item can be reached";
  Tap();
  Hand* hand = pc->handInteract.get();
  ASSERT_TRUE(hand->holding());
  EXPECT_EQ(hand->Handitem()->ItemName(), chosen->ItemName());
  EXPECT_EQ(Print(pc->object(), "Hand", "OnHandItem"),
            Value(ObjectRef(chosen->object())).describe());
}

}  // namespace
}  // namespace hollow::test
