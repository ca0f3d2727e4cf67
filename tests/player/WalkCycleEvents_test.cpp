// Footfalls of a walking character on every client: the owner's and the copy the
// network moves, none while standing or when put somewhere else at once.

#include <gtest/gtest.h>

#include "RoomFixture.h"
#include "player/WalkCycleEvents.h"

namespace hollow::test {
namespace {

TEST(WalkCycleEventsTest, AWalkingCharacterSoundsItsStepsOnEveryClient) {
  Room room(2);
  int steps[2] = {0, 0};
  int heard[2] = {0, 0};  // footfalls whose footstep sound was playing right after
  PlayerController* walker[2] = {room.own(1), room.copy(0, 1)};
  for (int i = 0; i < 2; ++i) {
    auto* cycle = walker[i]->GetComponent<WalkCycleEvents>();
    ASSERT_NE(cycle, nullptr);
    AudioSource* sound = walker[i]->AS.get();
    // Run-time listeners come after the template's call to FootStepPlay.
    cycle->onStep.AddListener([&steps, &heard, i, sound] {
      ++steps[i];
      heard[i] += sound->isPlaying();
    });
  }
  room.Run(1);  // standing
  EXPECT_EQ(steps[0], 0);
  EXPECT_EQ(steps[1], 0);

  room.world(1).input().PushKey(KeyCode::W, true);
  room.Run(2);
  room.world(1).input().PushKey(KeyCode::W, false);
  room.Run(0.5f);
  // About 5 m at walking speed: one footfall every 0.8 m, on both clients.
  for (int i = 0; i < 2; ++i) {
    EXPECT_GE(steps[i], 5) << i;
    EXPECT_LE(steps[i], 7) << i;
    EXPECT_EQ(heard[i], steps[i]) << i;
  }

  // Put elsewhere at once (a respawn): no footfall.
  const int before = steps[0];
  room.own(1)->transform()->setPosition(room.own(1)->transform()->position() + Vec3(6, 0, 0));
  room.Run(0.2f);
  EXPECT_EQ(steps[0], before);
}

}  // namespace
}  // namespace hollow::test
