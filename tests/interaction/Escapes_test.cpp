/*
 * Checks the ways a match is won, by the bike and by the main door, along with the toilet's
 * explosion, the breaking mirror and event-calling volumes. Tests that need several clients get a
 * started match from Playing, act inside one client's world under its scope, run the match so
 * messages can travel, and then look at each client's own copy. The others use a single bare world
 * and step it by hand. Client 0 is the host throughout.
 */
#include <gtest/gtest.h>

#include "interaction/Bike.h"
#include "interaction/CallEvents.h"
#include "interaction/InteractCallEvent.h"
#include "interaction/MainDoor.h"
#include "interaction/Mirror.h"
#include "interaction/Toilet.h"
#include "platform/physics/BoxCollider.h"
#include "player/PlayerController.h"
#include "session/MatchFixture.h"

namespace hollow::test {
namespace {

// Shared by each client's toilet, so that a call sent through one view finds its counterparts in
// the other worlds.
constexpr int32_t kToiletView = 450;

// Hosts on client 0, joins the rest and returns once each of them has started the game. `players`
// is the room for clients and `joined` how many take part at the start, with -1 meaning all;
// Playing(3, 0, 2) leaves client 2 free to join later.
std::unique_ptr<Match> Playing(int players, int mode, int joined = -1) {
  auto m = std::make_unique<Match>(players);
  m->Host(mode);
  if (joined < 0) joined = players;
  for (int i = 1; i < joined; ++i) m->Join(i);
  m->Start();
  for (int i = 0; i < joined; ++i) EXPECT_TRUE(m->UntilGameStarted(i, true)) << i;
  m->Run(0.2);
  return m;
}

template <class T>
T* AddTo(World& w, const char* name) {
  // The scope ends with this function, so a caller that goes on to use the component in a match
  // opens its own.
  World::Scope scope(&w);
  return w.CreateObject(name)->AddComponent<T>();
}

TEST(EscapesTest, AHardModeBikeEscapeEndedOnAGuestPays120AndCountsAnAdvertEverywhere) {
  auto m = Playing(2, 1);
  // The bike is added on the guest only, while the loop below checks both clients: the win has to
  // reach the host from there.
  Bike* bike = AddTo<Bike>(m->world(1), "Bike");
  {
    World::Scope scope(&m->world(1));
    bike->FinishGame();  // the end of the escape
  }
  m->Run(0.3);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(m->director(i)->cinematicCameraAnimator->GetTrigger("win1"));
    EXPECT_NE(m->world(i).Find("Canvas/Win"), nullptr);
    EXPECT_EQ(m->world(i).prefs().GetInt("Money"), 120);
    EXPECT_EQ(m->world(i).prefs().GetInt("AdTime"), 1);
  }
}

// The counters come from usable objects, whose uses replay on every client.
TEST(EscapesTest, TheMainDoorOpensOnceEverythingIsCutAndThePracticeWinPaysNothing) {
  auto m = Playing(1, 3);  // room mode 3: practice
  // A non-zero start makes both a payment and a reset to zero visible at the end.
  m->world(0).prefs().SetInt("Money", 7);
  MainDoor* door = AddTo<MainDoor>(m->world(0), "MainDoor");
  World::Scope scope(&m->world(0));
  door->CutChain();
  door->CutChain();
  door->CutWood();
  door->CutWood();
  door->SetGenerator();
  // Refused, because the door wants three chains, two planks and the generator, and one chain is
  // still uncut.
  door->OpenDoor();
  EXPECT_FALSE(door->opening());
  EXPECT_FALSE(m->director(0)->finishGame) << "two chains of three";
  door->CutChain();
  EXPECT_TRUE(door->CheckDoor());
  door->OpenDoor();
  // A repeated call while the door is already opening must not end the game a second time; the log
  // count below would show it.
  door->OpenDoor();
  EXPECT_TRUE(door->opening());
  m->Run(0.3);
  EXPECT_TRUE(m->director(0)->cinematicCameraAnimator->GetTrigger("win0"));
  EXPECT_NE(m->world(0).Find("Canvas/Win"), nullptr);
  EXPECT_EQ(m->world(0).prefs().GetInt("Money"), 7);
  EXPECT_EQ(m->world(0).prefs().GetInt("AdTime"), 0);
  EXPECT_EQ(m->log(0).Count("this win changes nothing"), 0u) << "one FinishGame only";
}

TEST(EscapesTest, TheMainDoorNeedsTheGeneratorAndExtraCutsChangeNothing) {
  World w(WorldOptions{"door", "", ""});
  MainDoor& door = *AddTo<MainDoor>(w, "MainDoor");
  // Five cuts for three chains and four for two planks: the surplus neither stands in for the
  // generator nor spoils the check once the generator runs.
  for (int i = 0; i < 5; ++i) door.CutChain();
  for (int i = 0; i < 4; ++i) door.CutWood();
  EXPECT_FALSE(door.CheckDoor());
  door.SetGenerator();
  EXPECT_TRUE(door.CheckDoor());
}

// A toilet of the map on client `i`, with the scene's view id.
Toilet* AddToilet(Match& m, int i, int* exploded) {
  World& w = m.world(i);
  World::Scope scope(&w);
  Object* o = w.CreateObject("Toilet");
  // Kept inactive until the view has its id and the toilet its view, so neither wakes half set up.
  o->SetActive(false);
  auto* view = o->AddComponent<net::NetView>();
  view->viewId = kToiletView;
  auto* toilet = o->AddComponent<Toilet>();
  toilet->PV = view;
  // The listener keeps the pointer, so the counter must live for as long as the match is still
  // being run.
  toilet->OnExplosionEvent.AddListener([exploded] { ++*exploded; });
  o->SetActive(true);
  return toilet;
}

// Null while the client has no character of its own, which is why the test asserts on it before
// reading triggers.
Animator* Camera(Match& m, int i) {
  Object* own = m.OwnCharacter(i);
  return own ? own->GetComponent<PlayerController>()->cameraAnimation.get() : nullptr;
}

// The fire starts on every client (a use replays everywhere); 3 seconds later the
// host's "Escape" explodes it on every client, each shaking its own camera. The call
// is not buffered: a player who joins afterwards sees no explosion until the next.
TEST(EscapesTest, TheHostsExplosionReachesEveryClientButNotALateJoiner) {
  auto m = Playing(3, 0, 2);
  int exploded[3] = {0, 0, 0};
  Toilet* toilet[3] = {AddToilet(*m, 0, &exploded[0]), AddToilet(*m, 1, &exploded[1]), nullptr};
  for (int i = 0; i < 2; ++i) {
    World::Scope scope(&m->world(i));
    toilet[i]->StartFireVoid();
  }
  // Stops 0.2 seconds short of the fuse; the next 0.5 carry the match to 3.3 and leave time for
  // the call to arrive.
  m->Run(2.8);
  EXPECT_EQ(exploded[0] + exploded[1], 0) << "the fuse burns 3 seconds";
  m->Run(0.5);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(exploded[i], 1);
    ASSERT_NE(Camera(*m, i), nullptr);
    EXPECT_EQ(toilet[i]->CameraAnimation.get(), Camera(*m, i)) << "its own player's camera";
    EXPECT_TRUE(Camera(*m, i)->GetTrigger("Explosion"));
    EXPECT_EQ(Camera(*m, i)->speed, 1);
  }

  m->Join(2);
  ASSERT_TRUE(m->net().StepUntil([&] { return m->director(2) != nullptr; }, 10));
  toilet[2] = AddToilet(*m, 2, &exploded[2]);
  m->Run(1);
  EXPECT_EQ(exploded[2], 0) << "the explosion is not replayed";

  // A guest's fire alone never explodes; the host's does, for all three.
  {
    World::Scope scope(&m->world(1));
    toilet[1]->StartFireVoid();
  }
  m->Run(3.5);
  EXPECT_EQ(exploded[1], 1);
  {
    World::Scope scope(&m->world(0));
    toilet[0]->StartFireVoid();
  }
  m->Run(3.5);
  // The totals are one explosion from the first fire and one from this one for clients 0 and 1,
  // and only this one for client 2.
  EXPECT_EQ(exploded[0], 2);
  EXPECT_EQ(exploded[1], 2);
  EXPECT_EQ(exploded[2], 1);
}

TEST(EscapesTest, AGuestCannotSendTheExplosion) {
  auto m = Playing(2, 0);
  int exploded[2] = {0, 0};
  Toilet* t1 = AddToilet(*m, 1, &exploded[1]);
  // The host's copy is the one that would count if the guest's call were carried out there.
  AddToilet(*m, 0, &exploded[0]);
  {
    World::Scope scope(&m->world(1));
    t1->RPCExplosion();
  }
  m->Run(0.5);
  EXPECT_EQ(exploded[0], 0);
}

TEST(EscapesTest, AMirrorBreaksOnceItsShardsFallThenFreeze) {
  World w(WorldOptions{"mirror", "", ""});
  World::Scope scope(&w);
  Mirror* mirror = w.CreateObject("Mirror")->AddComponent<Mirror>();
  // Kept apart from the mirror's own list because the bodies are removed in the end, while the
  // shard objects remain to be asked.
  std::vector<Object*> shards;
  for (int i = 0; i < 3; ++i) {
    Object* shard = w.CreateObject("Shard");
    shard->AddComponent<BoxCollider>();
    auto* body = shard->AddComponent<Rigidbody>();
    body->isKinematic = true;
    mirror->allParts.push_back(body);
    shards.push_back(shard);
  }
  mirror->Broke();
  EXPECT_TRUE(mirror->broken());
  for (Object* s : shards) EXPECT_FALSE(s->GetComponent<Rigidbody>()->isKinematic);
  for (int i = 0; i < 50; ++i) w.Step(0.02f);
  // Serves as a marker: breaking sets the bodies free, so a second break that had any effect would
  // undo this.
  mirror->SetKinematic(true);
  mirror->Broke();  // broken already: nothing happens
  for (Object* s : shards) EXPECT_TRUE(s->GetComponent<Rigidbody>()->isKinematic);
  // Brings the time since the break from 1 second to about 2.2, by when the bodies are gone and
  // the shards can no longer fall.
  for (int i = 0; i < 60; ++i) w.Step(0.02f);
  for (Object* s : shards) EXPECT_EQ(s->GetComponent<Rigidbody>(), nullptr);
}

TEST(EscapesTest, AOneTimeTriggerFiresForTheFirstColliderOnItsLayersOnly) {
  World w(WorldOptions{"volume", "", ""});
  World::Scope scope(&w);
  auto* volume = w.CreateObject("Volume")->AddComponent<CallEvents>();
  // Bit 9 selects layer 9, the one given to `body`; `other` keeps its default layer and is
  // ignored.
  volume->triggerMask = 1 << 9;
  volume->Callonce = true;
  int fired = 0;
  volume->onTriggerEnter.AddListener([&] { ++fired; });
  Object* other = w.CreateObject("Other");
  auto* outside = other->AddComponent<BoxCollider>();
  Object* body = w.CreateObject("Body");
  body->setLayer(9);
  auto* inside = body->AddComponent<BoxCollider>();
  volume->OnTriggerEnter(outside);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(volume->fired()) << "an ignored layer does not use the trigger up";
  volume->OnTriggerEnter(inside);
  volume->OnTriggerEnter(inside);
  EXPECT_EQ(fired, 1);
  // Clearing the option does not rearm a volume that has fired.
  volume->Callonce = false;
  volume->OnTriggerEnter(inside);
  EXPECT_EQ(fired, 1) << "once fired, it stays spent";

  auto* every = w.CreateObject("Every")->AddComponent<CallEvents>();
  every->triggerMask = 1 << 9;
  every->onTriggerEnter.AddListener([&] { ++fired; });
  every->OnTriggerEnter(inside);
  // Without the one-time option each entry counts, taking the shared counter from 1 to 3.
  every->OnTriggerEnter(inside);
  EXPECT_EQ(fired, 3);

  auto* call = w.CreateObject("Call")->AddComponent<InteractCallEvent>();
  call->interactEvent.AddListener([&] { ++fired; });
  call->InteractCall();
  EXPECT_EQ(fired, 4);
}

}  // namespace
}  // namespace hollow::test
