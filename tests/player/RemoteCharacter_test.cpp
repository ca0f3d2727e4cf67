/*
 * Compares a player's character on its owner's client with the copy that another client holds.
 * Room supplies both: own(i) is the character client i created, and copy(observer, owner) finds
 * the same network view in the observer's world. The tests change the owner's side, run the room
 * so that the network can carry the change, and then read the host's copy.
 */
#include <gtest/gtest.h>

#include "RoomFixture.h"
#include "platform/audio/AudioListener.h"

namespace hollow::test {
namespace {

TEST(RemoteCharacterTest, ACopyOfAnotherPlayersCharacterSwitchesItsOwnerPartsOff) {
  Room room(2);
  PlayerController* copy = room.copy(0, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->enabled());
  Object* camera = copy->cameraTransform->object();
  EXPECT_FALSE(camera->GetComponent<Camera>()->enabled());
  EXPECT_EQ(camera->GetComponent<AudioListener>(), nullptr);
  EXPECT_FALSE(copy->handCamera->enabled());
  EXPECT_FALSE(copy->touchController->enabled());
  EXPECT_FALSE(copy->touchController->_CameraLook->enabled());
  EXPECT_EQ(copy->_FloatingText->texts->text, "player1");
  EXPECT_TRUE(copy->_FloatingText->object()->activeSelf());
  // The own character keeps all of it.
  PlayerController* own = room.own(0);
  EXPECT_TRUE(own->enabled());
  EXPECT_TRUE(own->cameraTransform->object()->GetComponent<Camera>()->enabled());
  EXPECT_TRUE(own->touchController->enabled());
}

TEST(RemoteCharacterTest, TheFlagsTheMonsterReadsReachTheHostForEveryPlayer) {
  Room room(3);
  struct Case {
    bool hiding, running, moving;
  };
  // The order makes each flag go up and come down again: hiding is cleared by the second case,
  // running by the third and moving by the fourth.
  const Case cases[] = {
      {true, false, false}, {false, true, true}, {false, false, true}, {false, false, false}};
  // Locked, the owners' own steps leave the flags as the test sets them.
  for (int owner : {1, 2}) room.own(owner)->locked = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hiding) + std::to_string(c.running) + std::to_string(c.moving));
    for (int owner : {1, 2}) {
      PlayerController* pc = room.own(owner);
      pc->hiding = c.hiding;
      pc->m_running = c.running;
      pc->playerMoving = c.moving;
    }
    room.Run(0.2f);
    for (int owner : {1, 2}) {
      PlayerController* seen = room.copy(0, owner);
      EXPECT_EQ(seen->hiding, c.hiding) << owner;
      EXPECT_EQ(seen->m_running, c.running) << owner;
      EXPECT_EQ(seen->playerMoving, c.moving) << owner;
    }
  }
}

TEST(RemoteCharacterTest, PositionTurnAndBodyAnimationFollowTheOwner) {
  Room room(2);
  PlayerController* pc = room.own(1);
  room.world(1).input().PushKey(KeyCode::W, true);
  // Turned by 90 degrees before the run, the character covers ground along x, and the copy has a
  // rotation to follow too.
  pc->transform()->setEulerAngles({0, 90, 0});
  room.Run(1);
  room.world(1).input().PushKey(KeyCode::W, false);
  pc->SetCrouch();
  // Half a second without movement keys, 25 steps of 0.02 s, lets the copy catch up before the two
  // are compared.
  room.Run(0.5f);
  PlayerController* seen = room.copy(0, 1);
  EXPECT_LT(math::Distance(seen->transform()->position(), pc->transform()->position()), 0.05f);
  EXPECT_LT(math::Angle(seen->transform()->rotation(), pc->transform()->rotation()), 1.0f);
  Animator* body = pc->m_TPS_Player.get();
  Animator* seenBody = seen->m_TPS_Player.get();
  EXPECT_TRUE(seenBody->GetBool("Crouch"));
  // The expected value is the owner's present one, so the test does not depend on how far the
  // blend has settled.
  EXPECT_NEAR(seenBody->GetFloat("DirectionX"), body->GetFloat("DirectionX"), 0.05f);
  // A copy's own crouch flag is not carried: the copy runs none of the owner's steps.
  EXPECT_FALSE(seen->crouch);
}

}  // namespace
}  // namespace hollow::test
