// The day's end as a client reports it, in a headless offline practice day in House:
// the line is taken when "GameStarted" turns false, with the room and the scene as
// they are then, once per day.

#include "tools/DayEndReport.h"

#include <gtest/gtest.h>

#include "interaction/Interactable.h"
#include "platform/engine/SceneManager.h"
#include "platform/net/NetClient.h"
#include "session/PlayerManager.h"
#include "session/vocabulary.h"
#include "sim/OfflinePractice.h"

namespace hollow::test {
namespace {

class DayEndReportTest : public ::testing::Test {
 protected:
  DayEndReportTest() {
    DayEndReport::Install(world);
    EXPECT_TRUE(sim::StartPractice(world, "House"));
    world.Step(0);
  }
  /// Frames until the day's characters are out ("GameStarted" true); false when they
  /// never came.
  bool UntilTheDayRuns() {
    for (float t = 0; t < 20; t += 0.05f) {
      if (session::ReadRoomProperty<bool>(client(), session::keys::GameStarted) == true)
        return true;
      world.Step(0.05f);
    }
    return false;
  }
  /// What the report prints while "GameStarted" is set to `started` and a frame runs.
  std::string PrintedWhenStarted(bool started) {
    testing::internal::CaptureStdout();
    client().SetRoomProperties({{std::string(session::keys::GameStarted), Value(started)}});
    world.Step(0.05f);
    return testing::internal::GetCapturedStdout();
  }
  net::NetClient& client() { return net::NetClient::Of(world); }
  World world{WorldOptions{"house", "", ""}};
  World::Scope scope{&world};
};

TEST_F(DayEndReportTest, TheDaysEndIsToldOnceWithTheDayTheLivingAndTheOpenDoors) {
  ASSERT_TRUE(UntilTheDayRuns());
  ASSERT_NE(PlayerManager::instance, nullptr);
  Object* leaf = world.Find("House/Doors/Door_Kitchen/Hinge/Leaf");
  ASSERT_NE(leaf, nullptr);
  leaf->GetComponent<Interactable>()->open = true;
  // The day was running; now it stops.
  std::string told = PrintedWhenStarted(false);
  EXPECT_TRUE(told.starts_with("day end: day 1; dead none; alive Ayla; doors open 1/")) << told;
  EXPECT_NE(told.find(": House/Doors/Door_Kitchen/Hinge/Leaf; monster none\n"), std::string::npos)
      << "practice has no monster: " << told;
  EXPECT_EQ(told, DayEndReport::Line(world) + "\n");
  // Set false again, nothing ended: nothing told.
  EXPECT_EQ(PrintedWhenStarted(false), "");
  // The next day's start, then its end.
  EXPECT_EQ(PrintedWhenStarted(true), "");
  session::SetLocalPlayerProperty(client(), session::keys::isLive, false);
  leaf->GetComponent<Interactable>()->open = false;
  told = PrintedWhenStarted(false);
  EXPECT_TRUE(told.starts_with("day end: day 1; dead Ayla; alive none; doors open 0/")) << told;
}

TEST_F(DayEndReportTest, AWonDayIsToldOnceWhicheverTheClientLearnsFirst) {
  ASSERT_TRUE(UntilTheDayRuns());
  ASSERT_NE(PlayerManager::instance, nullptr);
  // The win reaches this client before "GameStarted" turns false: one day end for the
  // day, then the result, and nothing more when the property follows.
  testing::internal::CaptureStdout();
  PlayerManager::instance->FinishGameRPC(0);
  for (int i = 0; i < 5; ++i) world.Step(0.05f);
  std::string told = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(told.starts_with("day end: day 1; ")) << told;
  EXPECT_NE(told.find("\nmatch over: won on day 1\n"), std::string::npos) << told;
  EXPECT_EQ(told.find("day end:", 1), std::string::npos) << told;
  EXPECT_EQ(PrintedWhenStarted(false).find("day end:"), std::string::npos);
}

}  // namespace
}  // namespace hollow::test
