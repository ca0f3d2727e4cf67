/*
 * Plays characters without a screen, in two ways. The first test attaches a parsed list of timed
 * commands to a small PlayerWorld and checks both the character and the text report. The others
 * start the "TestMap" level in offline practice, wait until PlayerManager has a controller, and
 * then step the world themselves, pressing keys through its input.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "PlayerFixture.h"
#include "platform/net/NetClient.h"
#include "session/PlayerManager.h"
#include "session/vocabulary.h"
#include "sim/OfflinePractice.h"
#include "tools/ScriptedInput.h"

namespace hollow::test {
namespace {

// A parse error marks the test as failed but does not end it: the caller gets an empty list and
// goes on without commands.
std::vector<ScriptedCommand> Script(const std::string& text) {
  std::string error;
  auto commands = ScriptedInput::Parse(text, error);
  EXPECT_TRUE(commands) << error;
  return commands ? *commands : std::vector<ScriptedCommand>{};
}

TEST(ScriptedRunTest, TheScriptWalksCrouchesAndRunsTheCharacterAndTheReportTellsWhere) {
  PlayerWorld w;
  PlayerController* pc = w.Spawn(kOpen);
  ASSERT_NE(pc, nullptr);
  // The stick is up from 0.1 s to 1.1 s, one second of walking, so z should grow by walkSpeed * 1.
  // Run is clicked only after the stick is back at zero and adds no distance.
  ScriptedInput::Attach(w.world(), Script("0.1 joystick 0 1\n"
                                          "1.1 joystick 0 0\n"
                                          "1.2 click CrouchButton\n"
                                          "1.3 click RunButton\n"));
  w.Run(1.6f);
  EXPECT_TRUE(pc->crouch);
  EXPECT_TRUE(pc->m_running);
  Vec3 p = pc->transform()->position();
  EXPECT_NEAR(p.z - kOpen.z, pc->walkSpeed * 1, 0.15f);
  char position[96];
  std::snprintf(position, sizeof position, "player position %.3f %.3f %.3f", p.x, p.y, p.z);
  // The report is compared as text, so the position is formatted from the character's own
  // coordinates with three decimals.
  EXPECT_EQ(ScriptedInput::Report(w.world()),
            (std::vector<std::string>{position, "player stamina 100.000", "player crouch true"}));
}

// The game's own test map, offline in practice mode, as a headless run plays it.
class TestMapTest : public ::testing::Test {
 protected:
  TestMapTest() {
    EXPECT_TRUE(sim::StartPractice(world, "TestMap"));
    world.Step(0);
  }
  // Looks before each step and returns as soon as a controller exists. After `seconds` of
  // simulated time it gives nullptr, so callers assert on the result before using it.
  PlayerController* Character(float seconds = 15) {
    for (float t = 0; t < seconds; t += 0.02f) {
      if (PlayerManager* d = PlayerManager::instance; d && d->CurrentPlayerController)
        return d->CurrentPlayerController.get();
      world.Step(0.02f);
    }
    return nullptr;
  }
  World world{WorldOptions{"testmap", "", ""}};
  World::Scope scope{&world};
};

TEST_F(TestMapTest, TheCharacterStandsOnTheFloorWithEveryControlItLooksFor) {
  PlayerController* pc = Character();
  ASSERT_NE(pc, nullptr);
  // Thirty steps, 0.6 s, give the character time to settle before the ground checks.
  for (int i = 0; i < 30; ++i) world.Step(0.02f);
  EXPECT_TRUE(pc->isGrounded);
  EXPECT_NEAR(pc->transform()->position().y, 0, 0.1f);
  EXPECT_TRUE(pc->Stick);
  EXPECT_TRUE(pc->m_runArrownImage);
  EXPECT_TRUE(pc->m_staminaBar);
  EXPECT_TRUE(pc->handInteract->dropbutton);
  EXPECT_TRUE(pc->touchController->_FixedTouchField);
  CameraLook* look = pc->touchController->_CameraLook.get();
  ASSERT_NE(look, nullptr);
  EXPECT_TRUE(look->mainSlider);
  // Covers the whole log since the world was made, so an error while the map was loading fails the
  // test too.
  for (const LogEntry& e : world.log().entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
}

TEST_F(TestMapTest, WalkingIntoThePitIsAFall) {
  PlayerController* pc = Character();
  ASSERT_NE(pc, nullptr);
  // From the first day's first spawn point, face the pit in the north-west corner.
  pc->transform()->SetPositionAndRotation({-10, 0, 12}, math::Identity());
  for (int i = 0; i < 10; ++i) world.Step(0.02f);
  world.input().PushKey(KeyCode::W, true);
  bool fell = false;
  // Stops at the first step that reports a fall; 300 steps of 0.02 s limit the walk to 6 s.
  for (int i = 0; i < 300 && !fell; ++i) {
    world.Step(0.02f);
    fell = pc->isFalling;
  }
  world.input().PushKey(KeyCode::W, false);
  EXPECT_TRUE(fell);
  EXPECT_FALSE(pc->Stick->object()->activeSelf());
}

}  // namespace
}  // namespace hollow::test
