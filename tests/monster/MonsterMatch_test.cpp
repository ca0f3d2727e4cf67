#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "interaction/Interactable.h"
#include "monster/EnemyManager.h"
#include "monster/StupidAI.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/BoxCollider.h"
#include "player/PlayerController.h"
#include "player/PlayerVisual.h"
#include "session/MatchFixture.h"

namespace hollow::test {
namespace {

/// The monsters in client `i`'s scene that are not on their way out.
std::vector<Object*> Monsters(Match& m, int i) {
  std::vector<Object*> out;
  for (Object* o : m.world(i).FindGameObjectsWithTag("Enemy"))
    if (!o->destroying()) out.push_back(o);
  return out;
}

StupidAI* Brain(Match& m, int i) {
  auto monsters = Monsters(m, i);
  return monsters.size() == 1 ? monsters.front()->GetComponent<StupidAI>() : nullptr;
}

/// A floor under the whole map on client `i`, walkable by the monster and its copies.
void Floor(Match& m, int i) {
  World& w = m.world(i);
  World::Scope scope(&w);
  Object* floor = w.CreateObject("Floor");
  floor->transform()->setPosition({0, -0.5f, -80});
  floor->AddComponent<BoxCollider>()->size = {120, 1, 400};
  NavGeometry g;
  g.AddBox({-60, -1, -280}, {60, 0, 120});
  ASSERT_TRUE(NavWorld::Of(w).Bake(g));
}

TEST(MonsterMatchTest, EachDayHasOneMonsterOnEveryClient) {
  Match m(2);
  m.Host(1);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.Run(0.5);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Monsters(m, i).size(), 1u) << i;
    EnemyManager* spawner = m.world(i).FindObjectOfType<EnemyManager>();
    EXPECT_EQ(spawner->currentEnemy.get(), Brain(m, i)) << i;
    EXPECT_EQ(Brain(m, i)->points.size(), 2u) << i;  // the map's patrol points
    EXPECT_EQ(Brain(m, i)->isMaster, i == 0) << i;
  }
  for (int i = 0; i < 2; ++i)
    EXPECT_FALSE(m.log(i).Contains("no patrol point to pick"))
        << "started before its points, " << i;
  Object* first = Monsters(m, 0).front();
  m.KillAll({0, 1});
  ASSERT_TRUE(m.UntilNextDay(2));
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.Run(0.5);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Monsters(m, i).size(), 1u) << "day 2, client " << i;
    EXPECT_NEAR(Monsters(m, i).front()->transform()->position().z, MonsterPoint(2).z, 1) << i;
  }
  EXPECT_NE(Monsters(m, 0).front(), first);
}

TEST(MonsterMatchTest, TheRoomsModePicksTheLevelAndItsTemplateOverridesOnEveryClient) {
  const struct {
    int mode;
    DifficultyLevel level;
  } cases[] = {
      {0, DifficultyLevel::Easy}, {1, DifficultyLevel::Medium}, {2, DifficultyLevel::Hard}};
  std::vector<float> runSpeeds, sight;
  for (const auto& c : cases) {
    Match m(2);
    m.Host(c.mode);
    m.Join(1);
    m.Start();
    ASSERT_TRUE(m.UntilGameStarted(1, true));
    m.Run(0.2);
    for (int i = 0; i < 2; ++i) {
      StupidAI* ai = Brain(m, i);
      ASSERT_TRUE(ai) << c.mode;
      EXPECT_EQ(ai->difficultyLevel, c.level) << c.mode;
      EXPECT_FLOAT_EQ(ai->aiRunSpeed, Brain(m, 0)->aiRunSpeed) << "the same on every client";
    }
    runSpeeds.push_back(Brain(m, 0)->aiRunSpeed);
    sight.push_back(Brain(m, 0)->visionRadius);
  }
  // The template makes each level harder than the one before.
  EXPECT_LT(runSpeeds[0], runSpeeds[1]);
  EXPECT_LT(runSpeeds[1], runSpeeds[2]);
  EXPECT_LT(sight[0], sight[1]);
  EXPECT_LT(sight[1], sight[2]);
}

TEST(MonsterMatchTest, APractiseMatchHasNoMonster) {
  Match m(1);
  m.Host(3);  // the room's mode 3 is practice
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(0, true));
  m.Run(1);
  EXPECT_TRUE(Monsters(m, 0).empty());
}

TEST(MonsterMatchTest, ALateJoinerInitialisesTheExistingMonsterAndSkipsEarlierDays) {
  Match m(2);
  m.Host(1);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(0, true));
  m.KillAll({0});
  ASSERT_TRUE(m.UntilNextDay(2));
  ASSERT_TRUE(m.UntilGameStarted(0, true));
  m.Join(1);
  m.Run(1);
  ASSERT_EQ(Monsters(m, 1).size(), 1u);
  StupidAI* brain = Brain(m, 1);
  EXPECT_EQ(m.world(1).FindObjectOfType<EnemyManager>()->currentEnemy.get(), brain);
  EXPECT_EQ(brain->points.size(), 2u);
  EXPECT_FALSE(brain->isMaster);
  EXPECT_EQ(m.log(1).Count("Enemy object not found with the provided viewID."), 1u);  // day 1's
  EXPECT_EQ(m.log(1).Count("Enemy stats set successfully."), 1u);
}

TEST(MonsterMatchTest, AGuestsCopyFollowsTheHostsUnderPacketLoss) {
  Match m(2);
  m.Host(1);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.UntilDayStarts(1));
  m.Run(0.2);
  Floor(m, 0);
  Floor(m, 1);
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.Run(0.2);
  m.net().hub().SetLinkOptions({0.03, 0.1, 7});
  StupidAI* host = Brain(m, 0);
  StupidAI* guest = Brain(m, 1);
  ASSERT_TRUE(host && guest);
  // Give the host's monster a long walk: from day 1's point toward day 2's.
  {
    World::Scope scope(&m.world(0));
    host->navMeshAgent->SetDestination(MonsterPoint(2));
    host->navMeshAgent->speed = host->aiRunSpeed;
  }
  float worst = 0;
  double sum = 0;
  int samples = 0;
  for (int f = 0; f < 400; ++f) {
    m.net().Step(1, 1.0f / 60);
    if (f < 60) continue;  // the first states on their way
    float e = math::Distance(host->transform()->position(), guest->transform()->position());
    worst = std::max(worst, e);
    sum += e;
    ++samples;
  }
  float moved = math::Distance(host->transform()->position(), MonsterPoint(1));
  EXPECT_GT(moved, 10.0f);  // it really walked
  // At 3.5 m/s with 30 ms of latency and one state in ten lost, the copy stays
  // within a metre and on average within half of one.
  EXPECT_LT(worst, 1.0f);
  EXPECT_LT(sum / samples, 0.5);
  EXPECT_GT(m.net().hub().lost(), 0u);
}

TEST(MonsterMatchTest, WhenTheHostDiesTheNewHostsCopyWalksOnAndLearnsThePlayersAgain) {
  Match m(2);
  m.Host(1);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.UntilDayStarts(1));
  m.Run(0.2);
  Floor(m, 0);
  Floor(m, 1);
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.Run(1);
  StupidAI* copy = Brain(m, 1);
  ASSERT_TRUE(copy);
  Object* guest = m.OwnCharacter(1);
  ASSERT_TRUE(guest);
  {
    // The copy's next patrol point is far off, whatever its draws.
    World::Scope scope(&m.world(1));
    Object* far = m.world(1).CreateObject("FarPoint");
    far->transform()->setPosition(MonsterPoint(1) + Vec3(0, 0, -50));
    copy->availablePoints = {Ref<Transform>(far->transform())};
  }
  // The old host's game dies: its stream stops and nobody steers the monster any more.
  m.client(0).Disconnect();
  ASSERT_TRUE(m.net().StepUntil([&] { return m.client(1).isMasterClient(); }, 1));
  EXPECT_TRUE(copy->isMaster);
  EXPECT_TRUE(copy->players.empty());  // as the copy knew them: nobody
  const Vec3 from = copy->transform()->position();
  m.Run(2);
  EXPECT_GT(math::Distance(copy->transform()->position(), from), 2.0f);
  EXPECT_EQ(copy->aiState, AIState::Patrol);
  // A player stepping into its trigger volume is known to the new host's brain.
  {
    World::Scope scope(&m.world(1));
    Vec3 at = copy->transform()->position();
    guest->transform()->setPosition({at.x + 20, 0, at.z});
  }
  m.Run(0.2);
  {
    World::Scope scope(&m.world(1));
    Vec3 at = copy->transform()->position();
    guest->transform()->setPosition({at.x + 1.5f, 0, at.z});
  }
  m.Run(0.2);
  ASSERT_EQ(copy->players.size(), 1u);
  EXPECT_EQ(copy->players.front().get(), guest);
}

TEST(MonsterMatchTest, TouchingTheMonsterKillsTheGuestOnItsOwnClient) {
  Match m(2);
  m.Host(1);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.UntilDayStarts(1));
  m.Run(0.2);
  Floor(m, 0);
  Floor(m, 1);
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.Run(0.2);
  Object* guestCharacter = m.OwnCharacter(1);
  ASSERT_TRUE(guestCharacter);
  m.Run(0.5);
  // The host puts its monster right where the guest stands.
  StupidAI* host = Brain(m, 0);
  {
    World::Scope scope(&m.world(0));
    Vec3 at = guestCharacter->transform()->position();
    host->navMeshAgent->Warp({at.x, 0, at.z + 0.5f});
    host->navMeshAgent->isStopped = true;
  }
  m.Run(1);
  auto* visual = guestCharacter->GetComponent<PlayerVisual>();
  EXPECT_TRUE(visual->dead());
  EXPECT_TRUE(m.log(1).Contains("ded2"));
  EXPECT_TRUE(guestCharacter->GetComponent<PlayerController>()->lockedByDying);
  EXPECT_EQ(m.IsLive(0, 1), std::optional<bool>(false));
  // The host's trigger volume made the guest's character known to its brain.
  ASSERT_FALSE(host->players.empty());
  EXPECT_TRUE(host->players.front()->CompareTag("Player"));
  // The host's brain saw the contact too and paused for 3 seconds.
  EXPECT_TRUE(m.log(0).Contains("ded2"));
  // Only the touched player's own client kills it: the host's copy is not its own.
  EXPECT_EQ(m.log(0).Count("ded2"), 1u);
}

TEST(MonsterMatchTest, AGuestCaughtInItsHidingPlaceDiesOnItsOwnClient) {
  Match m(2);
  m.Host(1);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.UntilDayStarts(1));
  m.Run(0.2);
  Floor(m, 0);
  Floor(m, 1);
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.Run(0.5);
  Object* guestCharacter = m.OwnCharacter(1);
  Object* hostCharacter = m.OwnCharacter(0);
  ASSERT_TRUE(guestCharacter && hostCharacter);
  StupidAI* host = Brain(m, 0);
  ASSERT_TRUE(host);
  int32_t guestView = guestCharacter->GetComponent<net::NetView>()->viewId;
  Object* copy = nullptr;  // the host's copy of the guest's character
  for (PlayerController* c : m.world(0).FindObjectsOfType<PlayerController>())
    if (c->GetComponent<net::NetView>()->viewId == guestView) copy = c->object();
  ASSERT_TRUE(copy);
  // The host's monster followed the guest to a hiding place and stands at its exit.
  {
    World::Scope scope(&m.world(0));
    host->playerController = copy->GetComponent<PlayerController>();
    host->targetPosition = host->transform()->position();
    host->aiState = AIState::GoingToHide;
  }
  m.Run(1);
  EXPECT_TRUE(guestCharacter->GetComponent<PlayerVisual>()->dead());
  EXPECT_TRUE(guestCharacter->GetComponent<PlayerController>()->lockedByDying);
  EXPECT_EQ(m.IsLive(0, 1), std::optional<bool>(false));
  EXPECT_FALSE(hostCharacter->GetComponent<PlayerVisual>()->dead());
  EXPECT_EQ(host->aiState, AIState::Waiting);
}

TEST(MonsterMatchTest, OnlyTheHostsMonsterKillsAHider) {
  Match m(2);
  m.Host(1);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.Run(0.5);
  Object* hostCharacter = m.OwnCharacter(0);
  ASSERT_TRUE(hostCharacter);
  int32_t hostView = hostCharacter->GetComponent<net::NetView>()->viewId;
  StupidAI* guestCopy = Brain(m, 1);
  ASSERT_TRUE(guestCopy);
  {
    World::Scope scope(&m.world(1));
    guestCopy->GetComponent<net::NetView>()->RPC(session::rpc::KillHider, net::RpcTarget::All,
                                                 hostView);
  }
  m.Run(0.5);
  EXPECT_FALSE(hostCharacter->GetComponent<PlayerVisual>()->dead());
  EXPECT_TRUE(m.log(0).Contains("RPC \"KillHider\" on "));
  EXPECT_TRUE(m.log(0).Contains("only the host may send it"));
}

TEST(MonsterMatchTest, AClosedDoorAheadStopsTheMonsterTwoSecondsThenItOpensItAndGoesOn) {
  Match m(1);
  m.Host(1);
  m.Start();
  ASSERT_TRUE(m.UntilDayStarts(1));
  m.Run(0.2);
  Floor(m, 0);
  ASSERT_TRUE(m.UntilGameStarted(0, true));
  m.Run(0.2);
  StupidAI* ai = Brain(m, 0);
  ASSERT_TRUE(ai);
  World& w = m.world(0);
  Interactable* door = nullptr;
  {
    World::Scope scope(&w);
    ai->navMeshAgent->Warp(MonsterPoint(1));
    ai->transform()->setRotation(math::Identity());
    ai->aiState = AIState::Patrol;
    ai->navMeshAgent->SetDestination(MonsterPoint(1) + Vec3(0, 0, 10));
    Object* leaf = w.CreateObject("Leaf");
    leaf->setLayer(11);      // the door layer the monster's ray looks on, as the building's doors
    leaf->SetActive(false);  // woken with its settings in, as a scene gives them
    leaf->transform()->setPosition(MonsterPoint(1) + Vec3(0, 1.2f, 1.5f));
    leaf->AddComponent<BoxCollider>()->size = {1.2f, 2.2f, 0.05f};
    leaf->AddComponent<net::NetView>()->viewId = 450;
    door = leaf->AddComponent<Interactable>();
    leaf->SetActive(true);
    door->OnInteractEvent().AddListener([door] { door->Openable(); });
  }
  m.Run(0.1);
  EXPECT_EQ(ai->aiState, AIState::Wait);
  EXPECT_TRUE(ai->navMeshAgent->isStopped);
  Vec3 waitedAt = ai->transform()->position();
  m.Run(1.7);
  EXPECT_FALSE(door->open);
  EXPECT_LT(math::Distance(ai->transform()->position(), waitedAt), 0.1f);
  m.Run(0.4);
  EXPECT_TRUE(door->open);  // used through the door's own remote call
  EXPECT_EQ(ai->aiState, AIState::Patrol);
  EXPECT_FALSE(ai->navMeshAgent->isStopped);
  EXPECT_NEAR(ai->navMeshAgent->destination().z, MonsterPoint(1).z + 10, 0.01f);
  // An open door ahead is not used again; the monster waits for it to leave the ray.
  m.Run(0.5);
  EXPECT_TRUE(door->open);
}

}  // namespace
}  // namespace hollow::test
