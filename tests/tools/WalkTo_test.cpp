#include "tools/WalkTo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/SceneManager.h"
#include "platform/nav/NavWorld.h"
#include "platform/net/NetClient.h"
#include "player/PlayerController.h"
#include "session/PlayerManager.h"
#include "sim/OfflinePractice.h"
#include "tools/ScriptedInput.h"
#include "ui/FixedTouchField.h"

namespace hollow {
namespace {

// The House, offline in practice mode, as a headless run plays it: the navigation
// baked when the scene loads, fixed frames of 1/60 s, the script attached at the start.
class HouseRun {
 public:
  static constexpr float kFrame = 1.0f / 60;

  explicit HouseRun(const std::string& script) {
    NavWorld::Of(world);
    EXPECT_TRUE(sim::StartPractice(world, "House"));
    std::string error;
    auto commands = ScriptedInput::Parse(script, error);
    EXPECT_TRUE(commands) << error;
    if (commands)
      ScriptedInput::Attach(world, std::move(*commands)).SetOutput([this](const std::string& line) {
        printed.push_back(line);
      });
    world.Step(0);
  }

  /// Steps until `done` or `seconds` of game time; true when it held.
  bool Until(const std::function<bool()>& done, float seconds) {
    for (float t = 0; t < seconds; t += kFrame) {
      if (done()) return true;
      world.Step(kFrame);
    }
    return done();
  }
  PlayerController* Character() {
    PlayerManager* d = PlayerManager::instance;
    return d ? d->CurrentPlayerController.get() : nullptr;
  }
  Vec3 Marker(const std::string& name) { return world.Find(name)->transform()->position(); }

  World world{WorldOptions{"house", "", ""}};
  World::Scope scope{&world};
  std::vector<std::string> printed;
};

// "T walkto NAME: OUTCOME" split into its time and the rest.
struct Outcome {
  double time = -1;
  std::string rest;
};
Outcome Split(const std::string& line) {
  size_t space = line.find(' ');
  return {std::atof(line.substr(0, space).c_str()), line.substr(space + 1)};
}

TEST(WalkToHouseTest, FromTheSpawnInTheHallIntoTheCorridor) {
  HouseRun run("0 walkto Patrol_GroundCorridorEast\n");
  Vec3 marker = run.Marker("Patrol_GroundCorridorEast");
  // The script waits for the character, which comes after the opening shot.
  ASSERT_TRUE(run.Until([&] { return run.Character() != nullptr; }, 20));
  PlayerController* pc = run.Character();
  double spawned = run.world.time().time;
  Vec3 start = pc->transform()->position();
  EXPECT_LT(start.z, -1);  // in the hall, south of the corridor
  bool stickHeld = false, looked = false, throughAnOpening = false;
  float longestStep = 0;
  Vec3 last = start;
  ASSERT_TRUE(run.Until(
      [&] {
        stickHeld = stickHeld || (pc->Stick && pc->Stick->held());
        auto* field = pc->touchController ? pc->touchController->_FixedTouchField.get() : nullptr;
        looked = looked || (field && field->TouchDist.x != 0);
        Vec3 p = pc->transform()->position();
        longestStep = std::max(longestStep, glm::distance(Vec2(p.x, p.z), Vec2(last.x, last.z)));
        // The wall at z = -1 opens into the corridor through the hall's archway (2.4 m
        // around x = -1) and the living room's door (1 m around x = -6), which is shut:
        // a walk held up in front of it opens it.
        if (last.z < -1 && p.z >= -1)
          throughAnOpening = (p.x > -2.2f && p.x < 0.2f) || (p.x > -6.5f && p.x < -5.5f);
        last = p;
        return !run.printed.empty();
      },
      30));
  ASSERT_EQ(run.printed.size(), 1u);
  Outcome o = Split(run.printed[0]);
  EXPECT_EQ(o.rest, "walkto Patrol_GroundCorridorEast: arrived");
  EXPECT_GT(o.time, spawned);
  EXPECT_NEAR(o.time, run.world.time().time, 1e-3);

  Vec3 p = pc->transform()->position();
  EXPECT_LE(glm::distance(Vec2(p.x, p.z), Vec2(marker.x, marker.z)),
            WalkTo::kArriveDistance + 0.1f);
  EXPECT_TRUE(throughAnOpening);
  EXPECT_GT(p.z, -0.9f);  // in the corridor, between its walls
  EXPECT_LT(p.z, 0.9f);
  EXPECT_NEAR(p.y, 1, 0.15f);  // on the ground floor
  // As a player walks it: the thumbs on the stick and the look area, a walking pace.
  EXPECT_TRUE(stickHeld);
  EXPECT_TRUE(looked);
  EXPECT_LT(longestStep, pc->walkSpeed * HouseRun::kFrame * 1.5f);
  run.world.Step(HouseRun::kFrame);
  EXPECT_FALSE(pc->Stick->held());  // let go once there
}

TEST(WalkToHouseTest, NoPathIsUnreachableAndTooLongATimeout) {
  struct Case {
    std::string script;
    std::string outcome;
    double after;  // seconds from the command to the outcome
  };
  const Case cases[] = {
      // Made during the run and found by its name, but far above every floor.
      {"12 walkto Balloon\n", "walkto Balloon: unreachable", 0},
      {"12 walkto Patrol_PuzzleRoom 1.5\n", "walkto Patrol_PuzzleRoom: timeout", 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    HouseRun run(c.script);
    run.world.CreateObject("Balloon")->transform()->setPosition({0, 60, 0});
    ASSERT_TRUE(run.Until([&] { return !run.printed.empty(); }, 20));
    ASSERT_EQ(run.printed.size(), 1u);
    Outcome o = Split(run.printed[0]);
    EXPECT_EQ(o.rest, c.outcome);
    EXPECT_NEAR(o.time, 12 + c.after, 0.05);
    EXPECT_FALSE(run.Character()->Stick->held());
  }
}

TEST(WalkToHouseTest, AWalkStillGoingWhenTheRunEndsReportsItsTimeoutBeforeTheReport) {
  HouseRun run("12 walkto Patrol_PuzzleRoom\n");
  ASSERT_TRUE(run.Until([&] { return run.world.time().time > 13; }, 20));
  EXPECT_TRUE(run.printed.empty());
  std::vector<std::string> report = ScriptedInput::Report(run.world);
  ASSERT_EQ(run.printed.size(), 1u);
  EXPECT_EQ(Split(run.printed[0]).rest, "walkto Patrol_PuzzleRoom: timeout");
  EXPECT_EQ(report.size(), 3u);
  ScriptedInput::Report(run.world);
  EXPECT_EQ(run.printed.size(), 1u);  // once
}

}  // namespace
}  // namespace hollow
