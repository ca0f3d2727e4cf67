// Characters on every screen during a match: skin bodies mounted everywhere (late
// joiners included), the spectator lists built from them, the death sequence that
// leads a dead player into spectating, and corpses that stay until the next day.

#include <gtest/gtest.h>

#include "SkinnedMatch.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "ui/UIevent.h"

namespace hollow::test {
namespace {

TEST(SpectatorsTest, EveryClientMountsEveryBodyWithItsSkinAndListsTheOthersCameras) {
  SkinnedMatch s(3);
  for (int observer = 0; observer < 3; ++observer) {
    SCOPED_TRACE("observer " + std::to_string(observer));
    for (int owner = 0; owner < 3; ++owner) {
      PlayerVisual* v = s.Visual(observer, owner);
      ASSERT_NE(v, nullptr) << owner;
      SkinObject* body = v->mountedBody();
      ASSERT_NE(body, nullptr) << owner;
      EXPECT_EQ(body->_skin, owner);
      EXPECT_EQ(body->PV->ownerActor(), s.m.client(owner).localActor());
      EXPECT_EQ(v->animator->avatar, "Humanoid");
      EXPECT_EQ(v->_allRigidbodyParts.size(), 11u);
      // Alive: the animation drives the body, the ragdoll is off.
      for (const Ref<Rigidbody>& b : v->_allRigidbodyParts) EXPECT_TRUE(b->isKinematic);
      for (const Ref<Collider>& c : v->_allCollider) EXPECT_FALSE(c->enabled());
      // The own head is not drawn by the own camera; nobody else's head is hidden.
      std::vector<int> expected(body->cameraExaption.size(), observer == owner ? 13 : 0);
      EXPECT_EQ(Layers(body), expected) << owner;
    }
    // Every other player's camera is listed once; the own never.
    std::vector<Camera*> listed = s.Listed(observer);
    EXPECT_EQ(listed.size(), 2u);
    for (int owner = 0; owner < 3; ++owner)
      EXPECT_EQ(std::count(listed.begin(), listed.end(), s.CameraOf(observer, owner)),
                owner == observer ? 0 : 1)
          << owner;
  }
}

TEST(SpectatorsTest, ALateJoinerSeesEveryBodyWithItsSkinAndSpectatesAtOnce) {
  SkinnedMatch s(2, 1);
  s.m.Join(2);
  ASSERT_TRUE(s.m.net().StepUntil([&] { return s.m.director(2) && s.Bodies(2) == 2; }));
  s.m.net().Step(5);
  for (int owner = 0; owner < 2; ++owner) {
    SkinObject* body = s.Visual(2, owner)->mountedBody();
    ASSERT_NE(body, nullptr) << owner;
    EXPECT_EQ(body->_skin, owner);
  }
  EXPECT_TRUE(s.m.Characters(2, true).empty());  // no character of its own this day
  PlayerManager* d = s.m.director(2);
  EXPECT_TRUE(d->isWatching);
  EXPECT_EQ(s.Listed(2).size(), 2u);
  EXPECT_EQ(s.Watched(2), std::vector<Camera*>{s.Listed(2)[0]});
  EXPECT_EQ(s.m.IsLive(0, 2), std::optional<bool>(false));
  // The watched body's head parts are out of the watching camera's way.
  SkinObject* watched = d->spectatorCam[0]
                            .cam->object()
                            ->transform()
                            ->root()
                            ->object()
                            ->GetComponent<PlayerVisual>()
                            ->mountedBody();
  EXPECT_EQ(Layers(watched), std::vector<int>(watched->cameraExaption.size(), 13));
}

TEST(SpectatorsTest, ADeathShowsTheHeadHidesTheCameraEverywhereAndIsHandledOnce) {
  SkinnedMatch s(3);
  SkinObject* own = s.Visual(0, 0)->mountedBody();
  Camera* cam1 = s.CameraOf(1, 0);
  Camera* cam2 = s.CameraOf(2, 0);
  {
    World::Scope scope(&s.m.world(0));
    s.Visual(0, 0)->DeadCall(1);
    s.Visual(0, 0)->DeadCall(0);  // caught and in a dead zone at once: one death
  }
  // From the moment of death the own camera-exception parts are drawn again.
  EXPECT_EQ(Layers(own), std::vector<int>(own->cameraExaption.size(), 0));
  s.m.net().Step(5);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.m.log(i).Count("ölüyorumss"), 1u) << i;
  auto listed1 = s.Listed(1), listed2 = s.Listed(2);
  EXPECT_EQ(std::count(listed1.begin(), listed1.end(), cam1), 0);
  EXPECT_EQ(std::count(listed2.begin(), listed2.end(), cam2), 0);
  EXPECT_EQ(listed1.size(), 1u);
  EXPECT_EQ(listed2.size(), 1u);
  EXPECT_EQ(s.m.IsLive(1, 0), std::optional<bool>(false));
}

TEST(SpectatorsTest, ADeadPlayerWatchesTheTwoSurvivorsInTurnAfterItsDeathScreen) {
  SkinnedMatch s(3);
  Object* playing = s.Group(0, "Playing");
  Object* spectating = s.Group(0, "Spectating");
  ASSERT_TRUE(playing && spectating);
  EXPECT_TRUE(playing->activeSelf());
  // The screen's fade and its jumpscare picture, as a match scene holds them.
  UIevent* screen = nullptr;
  {
    World::Scope scope(&s.m.world(0));
    screen = UIevent::instance.get();
    screen->FadeScreen = s.m.world(0).CreateObject("Fade")->AddComponent<Animator>();
    Object* jumpscare = s.m.world(0).CreateObject("Jumpscare");
    jumpscare->SetActive(false);
    screen->jumpscares = {jumpscare};
  }
  const double died = s.m.time();
  s.Kill(0, 1);                         // caught: jumpscare 0 opens
  EXPECT_FALSE(playing->activeSelf());  // at once
  EXPECT_TRUE(screen->FadeScreen->ConsumeTrigger("close"));
  EXPECT_TRUE(screen->jumpscares[0]->activeSelf());
  s.m.UntilTime(died + UIevent::kDeathSeconds - 0.1);
  EXPECT_FALSE(spectating->activeSelf());
  EXPECT_FALSE(s.m.director(0)->isWatching);
  EXPECT_TRUE(screen->jumpscares[0]->activeSelf());
  s.m.UntilTime(died + UIevent::kDeathSeconds + 0.1);
  EXPECT_FALSE(screen->jumpscares[0]->activeSelf());
  EXPECT_TRUE(screen->FadeScreen->GetTrigger("flash"));
  EXPECT_TRUE(spectating->activeSelf());
  PlayerManager* d = s.m.director(0);
  EXPECT_TRUE(d->isWatching);

  Camera* b = s.CameraOf(0, 1);
  Camera* c = s.CameraOf(0, 2);
  ASSERT_TRUE(b && c);
  std::vector<Camera*> seen{s.Watched(0).at(0)};
  for (int press = 0; press < 4; ++press) {
    World::Scope scope(&s.m.world(0));
    d->ChangeSpectatorCam();
    ASSERT_EQ(s.Watched(0).size(), 1u);
    seen.push_back(s.Watched(0)[0]);
  }
  EXPECT_EQ(seen, (std::vector<Camera*>{b, c, b, c, b}));
  // The watched body's head is hidden from its camera, the other one is not.
  SkinObject* watched = s.Visual(0, 1)->mountedBody();
  SkinObject* other = s.Visual(0, 2)->mountedBody();
  EXPECT_EQ(Layers(watched), std::vector<int>(watched->cameraExaption.size(), 13));
  EXPECT_EQ(Layers(other), std::vector<int>(other->cameraExaption.size(), 0));
}

TEST(SpectatorsTest, WhenTheWatchedPlayerDiesTheViewMovesOnAfterItsBodyRoutine) {
  SkinnedMatch s(3);
  s.Kill(0);
  s.m.Run(UIevent::kDeathSeconds + 0.2);
  ASSERT_EQ(s.Watched(0), std::vector<Camera*>{s.CameraOf(0, 1)});
  const double died = s.m.time();
  s.Kill(1);
  s.m.net().Step(3);
  // The watched camera left the list at "DeadRPC"; the view steps on 3 s later.
  EXPECT_EQ(s.Listed(0), std::vector<Camera*>{s.CameraOf(0, 2)});
  s.m.UntilTime(died + PlayerVisual::kCorpseSeconds + 0.2);
  EXPECT_EQ(s.Watched(0), std::vector<Camera*>{s.CameraOf(0, 2)});
}

TEST(SpectatorsTest, WhenTheLastPlayerDiesTheDeathScreenEndsWithoutSpectating) {
  SkinnedMatch s(2);
  s.Kill(0);
  s.m.Run(UIevent::kDeathSeconds + 0.2);
  ASSERT_TRUE(s.m.director(0)->isWatching);
  UIevent* screen = nullptr;
  {
    World::Scope scope(&s.m.world(1));
    screen = UIevent::instance.get();
    screen->FadeScreen = s.m.world(1).CreateObject("Fade")->AddComponent<Animator>();
  }
  s.Kill(1);
  s.m.Run(UIevent::kDeathSeconds + 0.2);
  EXPECT_TRUE(screen->FadeScreen->GetTrigger("close"));
  EXPECT_FALSE(screen->FadeScreen->GetTrigger("flash"));  // nobody left to watch
  EXPECT_FALSE(s.Group(1, "Spectating")->activeSelf());
  EXPECT_FALSE(s.m.director(1)->isWatching);
  EXPECT_TRUE(s.m.UntilDayStarts(2));
}

TEST(SpectatorsTest, ACorpseFallsForThreeSecondsThenStaysStillUntilTheNextDay) {
  SkinnedMatch s(2);
  ObjectRef corpses[2] = {s.Visual(0, 0)->mountedBody()->object(),
                          s.Visual(1, 0)->mountedBody()->object()};
  Transform* pelvis = corpses[1]->transform()->GetChild(0);
  const Vec3 start = pelvis->position();
  const double died = s.m.time();
  s.Kill(0);
  s.m.UntilTime(died + 1.5);
  EXPECT_LT(pelvis->position().y, start.y - 0.3);  // a ragdoll, falling
  EXPECT_EQ(corpses[1]->transform()->parent(), nullptr);
  s.m.UntilTime(died + PlayerVisual::kCorpseSeconds + 0.2);
  const Vec3 frozen = pelvis->position();
  EXPECT_TRUE(corpses[1]->GetComponentsInChildren<Rigidbody>(true).empty());
  s.m.Run(6);  // the character is gone by now; its corpse is not
  EXPECT_TRUE(s.m.Characters(1).size() == 1u);
  for (const ObjectRef& corpse : corpses) ASSERT_TRUE(corpse) << "a corpse went too early";
  EXPECT_TRUE(Near(pelvis->position(), frozen));
  // The last player dies: the day ends and the next day starts without corpses.
  s.Kill(1);
  ASSERT_TRUE(s.m.UntilNextDay(2));
  s.m.net().Step(2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(s.m.director(i)->PlayerCorps.empty()) << i;
    EXPECT_TRUE(s.m.world(i).FindObjectsOfType<SkinObject>(true).empty()) << i;
  }
}

TEST(SpectatorsTest, AJoinerAfterADeathSeesNoBodyStandingWhereNobodyWearsIt) {
  SkinnedMatch s(2, 1);
  s.Kill(0);
  s.m.Run(5);  // the character is gone; its body is still in the room
  s.m.Join(2);
  ASSERT_TRUE(s.m.net().StepUntil([&] { return s.m.director(2) && s.Bodies(2) == 1; }));
  s.m.Run(SkinObject::kWearSeconds + 0.2);
  std::vector<SkinObject*> shown = s.m.world(2).FindObjectsOfType<SkinObject>();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], s.Visual(2, 1)->mountedBody());
  // Where the dead player's corpse lies, it stays.
  EXPECT_EQ(s.m.world(0).FindObjectsOfType<SkinObject>().size(), 2u);
}

TEST(SpectatorsTest, ACorpseCollapsesOntoTheFloorWhereItsCharacterStood) {
  // A floor under the first day's spawn points, its top where the characters' feet are.
  SkinnedMatch s(2, 0, [](World& w) {
    Object* floor = w.CreateObject("Floor");
    floor->transform()->setPosition({10, -1.5f, 100});
    floor->AddComponent<BoxCollider>()->size = {60, 1, 20};
  });
  Transform* bodies[2] = {s.Visual(0, 0)->mountedBody()->transform(),
                          s.Visual(1, 0)->mountedBody()->transform()};
  const Vec3 stood = bodies[1]->position();
  s.Kill(0);
  s.m.Run(PlayerVisual::kCorpseSeconds + 0.5);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("client " + std::to_string(i));
    for (Transform* part : bodies[i]->object()->GetComponentsInChildren<Transform>(true)) {
      Vec3 p = part->position();
      EXPECT_GT(p.y, -1.1f) << part->object()->name();  // nothing sank through the floor
      EXPECT_LT(p.y, 0.1f) << part->object()->name();   // the head came down
      EXPECT_LT(glm::length(Vec3(p.x - stood.x, 0, p.z - stood.z)), 2.0f) << part->object()->name();
    }
  }
}

TEST(SpectatorsTest, ThePastDaysCorpsesLeaveTheRoomSoNoJoinerKeepsThem) {
  SkinnedMatch s(2, 1);
  s.Kill(0);
  s.m.Run(5);
  s.m.Join(2);  // handed the room's objects, the dead player's body among them
  s.m.net().Step(20);
  s.Kill(1);
  ASSERT_TRUE(s.m.UntilNextDay(2));
  s.m.net().Step(20);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(s.m.world(i).FindObjectsOfType<SkinObject>(true).empty()) << i;
}

}  // namespace
}  // namespace hollow::test
