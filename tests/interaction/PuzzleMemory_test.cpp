/*
 * Plays the cube memory game tick by tick and checks its colours, room light, timing and win
 * event. One fixture builds 25 cubes by hand; the other loads the House scene and plays the puzzle
 * found there. A test starts a game, lets Run pass the showing time, then hits the cubes still
 * listed in SelectedCubes, which shrinks with each right hit. One second passes after an answered
 * round, and one more before the win once no round is left, so the waits end just before or just
 * after those marks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "interaction/BakedLightData.h"
#include "interaction/PuzzleMemory.h"
#include "interaction/PuzzleMemorycubes.h"
#include "platform/anim/Animator.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Lightmaps.h"
#include "platform/render/MeshRenderer.h"

namespace hollow {
namespace {

const Color kStandard{0.6f, 0.6f, 0.6f, 1};

// A puzzle of 5 x 5 cubes with its room's light sets, one client's own.
class PuzzleMemoryTest : public ::testing::Test {
 protected:
  // The puzzle's fields are set after AddComponent but before the single step, since the cubes are
  // bound and counted during that step.
  void Make(int rounds) {
    puzzle = world.CreateObject("PuzzleMemory")->AddComponent<PuzzleMemory>();
    puzzle->XY = 5;
    puzzle->RoundCount = rounds;
    for (int i = 0; i < 25; ++i) {
      Object* o = world.CreateObject("Cube" + std::to_string(i), puzzle->transform());
      auto* cube = o->AddComponent<PuzzleMemorycubes>();
      cube->Renderer = o->AddComponent<MeshRenderer>();
      o->AddComponent<Animator>();
      cube->Standard = kStandard;
      puzzle->Cubes.emplace_back(cube);
    }
    auto* light = world.CreateObject("Lighting")->AddComponent<BakedLightData>();
    puzzle->lightbake = light;
    puzzle->winevent.AddListener([this] { ++wins; });
    world.Step(0.02f);
  }
  // Advances whole ticks of 0.02 s and rounds up: Run(1.05) takes 53 ticks, or 1.06 s. The 1e-9
  // stops a sum that lands a hair below the target from costing one tick more.
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.02) world.Step(0.02f);
  }
  PuzzleMemorycubes* Cube(int i) { return puzzle->Cubes[static_cast<size_t>(i)].get(); }
  bool Lit(int i) {
    const auto& s = puzzle->SelectedCubes;
    return std::any_of(s.begin(), s.end(), [&](const auto& c) { return c.get() == Cube(i); });
  }
  // A cube already hit has left SelectedCubes and counts as unlit too, so ask before the round's
  // first hit. With at most 14 of the 25 cubes lit, -1 does not come up in a running round.
  int Unlit() {
    for (int i = 0; i < 25; ++i)
      if (!Lit(i)) return i;
    return -1;
  }
  /// The looks of all cubes, "G" green, "R" red, "." standard.
  std::string Looks() {
    std::string out;
    for (int i = 0; i < 25; ++i) {
      const Color& c = Cube(i)->Renderer->color;
      // A colour outside the three known ones becomes '?', so a comparison with a string of one
      // repeated letter fails on it.
      out += c == Cube(i)->GreenMat ? 'G' : c == Cube(i)->RedMat ? 'R' : c == kStandard ? '.' : '?';
    }
    return out;
  }
  std::string Light() {
    // No active set gives "own", which tells a room the game has not touched from one showing a
    // set by name.
    const LightmapSet* set = Lightmaps::Of(world).active();
    return set ? set->name : "own";
  }
  bool AllUsable(bool usable) {
    for (int i = 0; i < 25; ++i)
      if (Cube(i)->CanInteract() != usable) return false;
    return true;
  }
  void HitAllLit() {
    // Interact takes the hit cube out of SelectedCubes, so the loop below walks a copy; walking
    // the list itself would use iterators the removal has invalidated.
    std::vector<PuzzleMemorycubes*> lit;
    for (const auto& c : puzzle->SelectedCubes) lit.push_back(c.get());
    for (PuzzleMemorycubes* c : lit) c->Interact(0);
  }

  World world;
  // Declared after world, so it is built once the world exists and is destroyed before it.
  World::Scope scope{&world};
  PuzzleMemory* puzzle = nullptr;
  int wins = 0;
};

TEST_F(PuzzleMemoryTest, CubesWaitUnusableUntilTheFirstGame) {
  Make(3);
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(Cube(i)->boundPuzzle(), puzzle) << i;
    EXPECT_TRUE(Cube(i)->UseHand()) << i;
  }
  EXPECT_TRUE(AllUsable(false));
  EXPECT_FALSE(puzzle->Playing);
}

// Plays three rounds without a mistake. Each pass of the loop enters just as a round has begun to
// show and leaves after the pause that follows its answer.
TEST_F(PuzzleMemoryTest, EachRoundShowsItsCubesShorterThenSolvesTheLastForGood) {
  Make(3);
  puzzle->StartGame();
  // Each showing is the one before divided by 1.2: 2 s, then about 1.667 s, then about 1.389 s.
  const double shows[] = {2.0, 2.0 / 1.2, 2.0 / 1.44};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    const size_t count = puzzle->SelectedCubes.size();
    EXPECT_GE(count, 5u);
    EXPECT_LE(count, 14u);
    std::set<PuzzleMemorycubes*> distinct;
    for (const auto& c : puzzle->SelectedCubes) distinct.insert(c.get());
    // A set drops repeats, so equal sizes mean no cube was picked twice; a cube listed twice would
    // need two hits but could take only one.
    EXPECT_EQ(distinct.size(), count);
    std::string looks = Looks();
    EXPECT_EQ(std::count(looks.begin(), looks.end(), 'G'), static_cast<long>(count));
    EXPECT_EQ(Light(), "normal");
    EXPECT_TRUE(AllUsable(true)) << "the cubes can be hit while they show";

    // Stops just short of the end of the showing, and the next Run(0.1) crosses it: in round one
    // 1.96 s, then 2.06 s against a mark of 2 s.
    Run(shows[round] - 0.05);
    EXPECT_NE(Looks().find('G'), std::string::npos) << "still showing";
    Run(0.1);
    EXPECT_EQ(Looks(), std::string(25, '.'));
    // The field is shortened as soon as the showing ends, so while the player answers it already
    // holds the next round's time: 2 / 1.2 = 1.667 during round one.
    EXPECT_NEAR(puzzle->CubeWaitStartTime, shows[round] / 1.2, 1e-4);

    // Hitting a lit cube counts it; it cannot be used again this round.
    PuzzleMemorycubes* first = puzzle->SelectedCubes.front().get();
    first->Interact(0);
    EXPECT_FALSE(first->CanInteract());
    EXPECT_EQ(first->Renderer->color, first->GreenMat);
    EXPECT_EQ(puzzle->SelectedCubes.size(), count - 1);
    HitAllLit();
    world.Step(0.02f);
    EXPECT_EQ(Looks(), std::string(25, 'G'));
    EXPECT_EQ(Light(), "green");
    EXPECT_TRUE(puzzle->Playing);
    // Outlasts the one-second pause, so the next pass finds a fresh selection. After round three
    // it only uses up that pause, which is why no win is counted yet.
    Run(1.05);
  }
  EXPECT_EQ(wins, 0);
  // The second wait, the one before the win, ends within this run.
  Run(1.0);
  EXPECT_TRUE(puzzle->finish);
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(world.log().Count("WİN"), 1u);
  EXPECT_TRUE(AllUsable(false)) << "a solved puzzle can no longer be failed";
  // A finished puzzle ignores StartGame: three seconds would be enough for a new first round to
  // show and turn its cubes back to standard.
  puzzle->StartGame();
  Run(3);
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(Looks(), std::string(25, 'G'));
}

// Early hits do not cut the showing short. The last cube is hit at 0 s, the cubes that were not
// picked are still standard at 1.9 s, and the round counts as answered only after the 2 s mark.
TEST_F(PuzzleMemoryTest, HittingEveryLitCubeWhileTheyShowEndsTheRoundAsItsAnswerBegins) {
  Make(1);
  puzzle->StartGame();
  HitAllLit();
  Run(1.9);
  EXPECT_NE(Looks().find('.'), std::string::npos);
  EXPECT_EQ(Light(), "normal");
  Run(0.2);
  EXPECT_EQ(Looks(), std::string(25, 'G'));
  EXPECT_EQ(Light(), "green");
  Run(2.1);
  EXPECT_EQ(wins, 1);
}

TEST_F(PuzzleMemoryTest, AWrongCubeInRoundThreeFailsAndANewGameStartsFromRoundOne) {
  Make(5);
  puzzle->StartGame();
  for (int round = 0; round < 2; ++round) {
    // Read at the start of a round, when the field still holds this round's showing time: 2 s
    // first, then 1.667 s.
    Run(puzzle->CubeWaitStartTime + 0.05);
    HitAllLit();
    Run(1.1);
  }
  // Makes sure round three is running with its shortened time; without that, the return to 2 s
  // checked below would prove nothing.
  ASSERT_NEAR(puzzle->CubeWaitStartTime, 2.0 / 1.44, 1e-4);
  Run(0.5);
  // This falls within round three's showing of 1.389 s, and the failure is checked without another
  // step: a wrong hit ends the game inside Interact.
  Cube(Unlit())->Interact(0);
  EXPECT_FALSE(puzzle->Playing);
  EXPECT_EQ(Looks(), std::string(25, 'R'));
  EXPECT_TRUE(AllUsable(false));
  EXPECT_TRUE(Cube(0)->GetComponent<Animator>()->GetTrigger("Hit"));
  EXPECT_EQ(Light(), "red");
  // The stopped game shows nothing more.
  Run(3);
  EXPECT_EQ(Looks(), std::string(25, 'R'));
  EXPECT_EQ(wins, 0);

  puzzle->StartGame();
  EXPECT_TRUE(puzzle->Playing);
  EXPECT_FLOAT_EQ(puzzle->CubeWaitStartTime, 2.0f);
  // Longer than round three's 1.389 s, so green cubes at this point can only come from a showing
  // that is back to its full length.
  Run(1.95);
  EXPECT_NE(Looks().find('G'), std::string::npos) << "round one shows for 2 s again";
}

TEST_F(PuzzleMemoryTest, StartingWhileAGameRunsChangesNothing) {
  Make(2);
  puzzle->StartGame();
  std::vector<PuzzleMemorycubes*> lit;
  for (const auto& c : puzzle->SelectedCubes) lit.push_back(c.get());
  Run(1);
  puzzle->StartGame();
  ASSERT_EQ(puzzle->SelectedCubes.size(), lit.size());
  for (size_t i = 0; i < lit.size(); ++i) EXPECT_EQ(puzzle->SelectedCubes[i].get(), lit[i]);
  // Brings the total to 2.06 s since the first start. Had the second StartGame begun the showing
  // again at 1 s, the cubes would stay green until 3 s.
  Run(1.05);
  EXPECT_EQ(Looks(), std::string(25, '.')) << "the first game's showing time still holds";
}

TEST_F(PuzzleMemoryTest, NoRoundsSolvesItOneSecondAfterItStarts) {
  Make(0);
  puzzle->StartGame();
  Run(0.95);
  EXPECT_FALSE(puzzle->finish);
  Run(0.1);
  EXPECT_TRUE(puzzle->finish);
  EXPECT_EQ(wins, 1);
  // Winning leaves Playing set, so finish, not Playing, is what tells a solved puzzle from one in
  // play.
  EXPECT_TRUE(puzzle->Playing);
}

// Nine cubes with XY 5 are reported in the log, yet the puzzle still works. The usual pick of 5 to
// 14 cubes is then capped at the 9 there are.
TEST(PuzzleMemoryBindTest, TooFewCubesAreBoundAndTheRoundsPickAmongThemOnly) {
  World world;
  World::Scope scope(&world);
  auto* puzzle = world.CreateObject("PuzzleMemory")->AddComponent<PuzzleMemory>();
  puzzle->XY = 5;
  puzzle->RoundCount = 1;
  for (int i = 0; i < 9; ++i)
    puzzle->Cubes.emplace_back(world.CreateObject("Cube")->AddComponent<PuzzleMemorycubes>());
  world.Step(0.02f);
  EXPECT_TRUE(world.log().Contains("9 cubes, 25 expected"));
  EXPECT_TRUE(world.log().Contains("XY 5 does not fit the cubes"));
  puzzle->StartGame();
  EXPECT_GE(puzzle->SelectedCubes.size(), 5u);
  EXPECT_LE(puzzle->SelectedCubes.size(), 9u);
}

}  // namespace
}  // namespace hollow

namespace hollow {
namespace {

// The puzzle of the game's own House, played on one client.
class HousePuzzleTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so the tests may use puzzle without
  // checking it for null.
  void SetUp() override {
    ASSERT_TRUE(world.scenes().LoadScene("House"));
    world.Step(0.02f);
    world.Step(0.02f);
    puzzle = world.FindObjectOfType<PuzzleMemory>();
    ASSERT_TRUE(puzzle);
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.02) world.Step(0.02f);
  }
  void HitAllLit() {
    std::vector<PuzzleMemorycubes*> lit;
    for (const auto& c : puzzle->SelectedCubes) lit.push_back(c.get());
    for (PuzzleMemorycubes* c : lit) c->Interact(0);
  }
  std::string Light() {
    const LightmapSet* set = Lightmaps::Of(world).active();
    return set ? set->name : "own";
  }

  World world;
  World::Scope scope{&world};
  PuzzleMemory* puzzle = nullptr;
};

TEST_F(HousePuzzleTest, ItsCubesAreBoundAndItsRoomLightFollowsTheGame) {
  ASSERT_EQ(puzzle->Cubes.size(), 25u);
  for (const auto& cube : puzzle->Cubes) {
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->boundPuzzle(), puzzle);
    EXPECT_EQ(cube->object()->tag(), "Interact");
    EXPECT_EQ(cube->Renderer.get(), cube->GetComponent<MeshRenderer>());
  }
  EXPECT_EQ(puzzle->XY, 5);
  EXPECT_GE(puzzle->RoundCount, 1);
  ASSERT_TRUE(puzzle->lightbake);
  EXPECT_EQ(Light(), "own");

  puzzle->StartGame();
  EXPECT_EQ(Light(), "normal");
  EXPECT_TRUE(world.Find("LightSets/Normal"));
  Run(2.05);
  HitAllLit();
  world.Step(0.02f);
  EXPECT_EQ(Light(), "green");
  EXPECT_TRUE(world.Find("LightSets/Green"));
  // The object of a light set is in the scene only while that set is active, so a change must
  // remove the old one as well as add the new.
  EXPECT_FALSE(world.Find("LightSets/Normal"));
  Run(1.05);
  for (const auto& cube : puzzle->Cubes) {
    // Looks for a cube that is not part of the current selection; one wrong hit fails the game, so
    // the loop stops there.
    bool lit = std::any_of(puzzle->SelectedCubes.begin(), puzzle->SelectedCubes.end(),
                           [&](const auto& c) { return c.get() == cube.get(); });
    if (!lit) {
      cube->Interact(0);
      break;
    }
  }
  EXPECT_EQ(Light(), "red");
  EXPECT_TRUE(world.Find("LightSets/Red"));
  EXPECT_FALSE(world.Find("LightSets/Green"));
  EXPECT_FALSE(world.log().Contains("WİN"));
}

TEST_F(HousePuzzleTest, SolvingItOpensTheStashWithAnItemPointInside) {
  Object* door = world.Find("StashDoor");
  ASSERT_TRUE(door);
  Object* point = nullptr;
  for (Transform* t : world.Find("ItemSpawner")->transform()->children())
    if (t->object()->name().find("PuzzleStash") != std::string::npos) point = t->object();
  ASSERT_TRUE(point);
  // Behind the locked panel: a ray from the room meets the panel first.
  Vec3 inside = point->transform()->position() + Vec3(0, 0.15f, 0);
  // The eye is about 1.65 from the point (0.4 up, 1.6 along z), well within the ray's limit of 3.
  Vec3 eye = inside + Vec3(0, 0.4f, 1.6f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(eye, math::Normalized(inside - eye), hit, 3));
  EXPECT_EQ(hit.collider->object()->transform()->parent()->object(), door);

  puzzle->StartGame();
  for (int round = 0; round < puzzle->RoundCount; ++round) {
    // Takes the wait from the puzzle at the start of each round, so the loop follows the
    // shortening times and whatever RoundCount the scene sets.
    Run(puzzle->CubeWaitStartTime + 0.05);
    HitAllLit();
    Run(1.05);
  }
  // The last answer alone does not open the stash: the door stays until the second one-second wait
  // has passed.
  EXPECT_TRUE(door->activeSelf());
  Run(1);
  EXPECT_TRUE(puzzle->finish);
  EXPECT_FALSE(door->activeSelf());
  // The same ray, now cut off at the point itself, so a wall or floor behind it cannot count as an
  // obstacle.
  EXPECT_FALSE(
      Physics::Raycast(eye, math::Normalized(inside - eye), hit, math::Distance(eye, inside)))
      << "the item point is in reach";
}

}  // namespace
}  // namespace hollow
