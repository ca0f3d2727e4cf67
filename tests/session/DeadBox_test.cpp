// Dead zones in a match: the first character to enter one on a client dies there
// with death kind 0 if it is that client's own, and the zone then stays off on that
// client; anything but a character changes nothing.

#include <gtest/gtest.h>

#include "SkinnedMatch.h"
#include "platform/engine/SceneManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "session/DeadBox.h"

namespace hollow::test {
namespace {

// The map has no joystick, so characters stand where they are put. A zone lies below
// player 1's point of day 1; a second one far away is for things dropped in.
constexpr Vec3 kUnderPlayer1{10, -20, 100};
constexpr Vec3 kSpare{-200, -20, -200};

Object* Zone(World& w, const char* name, Vec3 at) {
  Object* o = w.CreateObject(name);
  o->transform()->setPosition(at);
  auto* box = o->AddComponent<BoxCollider>();
  box->size = {4, 2, 4};
  box->isTrigger = true;
  o->AddComponent<DeadBox>();
  return o;
}

void Zones(World& w) {
  Zone(w, "PitZone", kUnderPlayer1);
  Zone(w, "SpareZone", kSpare);
}

TEST(DeadBoxTest, TheFirstCharacterInKillsItsOwnerOnceAndSwitchesTheZoneOffEverywhere) {
  SkinnedMatch s(2, 0, Zones);
  PlayerVisual* falling = s.Visual(1, 1);
  falling->transform()->setPosition(kUnderPlayer1);  // into the pit
  ASSERT_TRUE(s.m.net().StepUntil([&] { return falling->dead(); }, 2));
  s.m.net().Step(5);
  // The owner died of a fall: kind 0 plays "Dead0" on its camera.
  EXPECT_TRUE(falling->_controller->cameraAnimation->GetTrigger("Dead0"));
  EXPECT_TRUE(falling->_controller->lockedByDying);
  EXPECT_EQ(s.m.IsLive(0, 1), std::optional<bool>(false));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(s.m.log(i).Count("ölüyorumss"), 1u) << i;
    // The copy on the host entered too: the zone is off there as well.
    Object* zone = nullptr;
    for (Transform* t : s.m.world(i).roots())
      if (t->object()->name() == "PitZone") zone = t->object();
    ASSERT_TRUE(zone) << i;
    EXPECT_FALSE(zone->activeSelf()) << i;
  }
  // The host's own character then falls into the same zone: it is off, nobody dies.
  PlayerVisual* host = s.Visual(0, 0);
  host->transform()->setPosition(kUnderPlayer1);
  s.m.Run(1.5);
  EXPECT_FALSE(host->dead());
  EXPECT_EQ(s.m.IsLive(1, 0), std::optional<bool>(true));
}

TEST(DeadBoxTest, AMonsterOrAnItemInADeadZoneChangesNothing) {
  SkinnedMatch s(1, 0, Zones);
  World& w = s.m.world(0);
  World::Scope scope(&w);
  for (const char* tag : {"Enemy", "Interact"}) {
    Object* o = w.CreateObject(tag);
    o->setTag(tag);
    o->transform()->setPosition(kSpare + Vec3(0, 3, 0));
    o->AddComponent<SphereCollider>()->radius = 0.3f;
    o->AddComponent<Rigidbody>();
  }
  s.m.Run(2);
  Object* spare = nullptr;
  for (Transform* t : w.roots())
    if (t->object()->name() == "SpareZone") spare = t->object();
  ASSERT_TRUE(spare);
  EXPECT_TRUE(spare->activeSelf());
  EXPECT_LT(w.Find("Enemy")->transform()->position().y, kSpare.y + 1);  // it did fall in
  EXPECT_FALSE(s.Visual(0, 0)->dead());
}

TEST(DeadBoxTest, HousesPitAndTheSpaceBelowTheBuildingKill) {
  World world;
  World::Scope scope(&world);
  ASSERT_TRUE(world.scenes().LoadScene("House"));
  world.Step(0.02f);
  for (const char* path : {"House/Structure/Pit/DeadZone", "LevelTriggers/FallOutOfLevel"}) {
    Object* zone = world.Find(path);
    ASSERT_TRUE(zone) << path;
    EXPECT_TRUE(zone->GetComponent<DeadBox>()) << path;
    EXPECT_TRUE(zone->GetComponent<BoxCollider>()->isTrigger) << path;
    EXPECT_LT(zone->transform()->position().y, -2) << path;
  }
}

}  // namespace
}  // namespace hollow::test
