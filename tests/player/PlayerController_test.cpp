/*
 * Checks the first-person character of one offline client from spawn to catch: screen controls,
 * walking, stamina, crouching, falls, being caught and sounds. Tests spawn the character through
 * PlayerWorld, drive it with keys, button clicks or direct calls, step simulated time in 0.02 s
 * frames, and then read back the controller's fields, the two animators, the capsule and the UI.
 * Expected values are mostly computed from the controller's own tuning fields, so retuning the
 * Player template should not break them. Positions such as kOpen, kLow and kOverPit pick the piece
 * of level under test.
 */
#include "player/PlayerController.h"

#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "platform/ui/Image.h"

namespace hollow::test {
namespace {

// The fixture gives each test its own PlayerWorld, so stamina, crouch and UI state never leak from
// one test to the next. Cases that loop inside a single test have to build a fresh PlayerWorld
// themselves.
class ControllerTest : public ::testing::Test {
 protected:
  PlayerWorld w;
  // Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
  // returning void. A failed spawn is therefore reported here, but the null pointer still goes
  // back to the test.
  PlayerController* Spawn(Vec3 at) {
    PlayerController* pc = w.Spawn(at);
    EXPECT_NE(pc, nullptr);
    return pc;
  }
  Animator* Body(PlayerController* pc) { return pc->m_TPS_Player.get(); }
  Animator* CameraAnim(PlayerController* pc) { return pc->cameraAnimation.get(); }
  Image* Bar() { return w.find("StaminaBar")->GetComponent<Image>(); }
};

// ---- start

TEST_F(ControllerTest, TheOwnerTakesTheScreenControlsAtStart) {
  // Start has already run when Spawn returns, so the controls can be checked without stepping a
  // frame.
  PlayerController* pc = Spawn(kOpen);
  EXPECT_EQ(pc->Stick.get(), w.stick());
  EXPECT_EQ(pc->m_runArrownImage.get(), w.find("RunArrow"));
  EXPECT_EQ(pc->m_staminaBar.get(), Bar());
  EXPECT_EQ(pc->handInteract->dropbutton.get(), w.button("DropButton"));
  EXPECT_FALSE(w.button("DropButton")->object()->activeSelf());
  EXPECT_FALSE(pc->_FloatingText->object()->activeSelf());
  EXPECT_NEAR(pc->MoveSpeed(), pc->walkSpeed, 1e-6);
  // The buttons reach the controller.
  EXPECT_TRUE(w.Click("RunButton"));
  EXPECT_TRUE(pc->m_running);
  EXPECT_TRUE(w.find("RunArrow")->activeSelf());
  EXPECT_TRUE(w.Click("CrouchButton"));
  EXPECT_TRUE(pc->crouch);
  EXPECT_TRUE(w.log().Contains("crouch"));
}

TEST_F(ControllerTest, TheRunKeyRunsWhileHeldAndTheCrouchKeySwitchesCrouching) {
  PlayerController* pc = Spawn(kOpen);
  Input& input = w.world().input();
  input.PushKey(KeyCode::LeftShift, true);
  w.Frames(2);
  EXPECT_TRUE(pc->m_running);
  EXPECT_NEAR(pc->MoveSpeed(), pc->runSpeed, 1e-6);
  input.PushKey(KeyCode::LeftShift, false);
  w.Frames(1);
  EXPECT_FALSE(pc->m_running) << "a desktop run lasts while the key is held";
  EXPECT_NEAR(pc->MoveSpeed(), pc->walkSpeed, 1e-6);
  // Each press switches the state once: the first crouches, the second stands up. The release gets
  // a frame of its own so that the next push counts as a new press.
  for (bool crouched : {true, false}) {
    input.PushKey(KeyCode::C, true);
    w.Frames(1);
    input.PushKey(KeyCode::C, false);
    w.Frames(1);
    EXPECT_EQ(pc->crouch, crouched);
  }
  // Locked (the bike, a catch), the keys do nothing.
  pc->locked = true;
  input.PushKey(KeyCode::LeftShift, true);
  input.PushKey(KeyCode::C, true);
  w.Frames(1);
  EXPECT_FALSE(pc->m_running);
  EXPECT_FALSE(pc->crouch);
}

TEST_F(ControllerTest, AStickLeftHiddenByAnEarlierCharacterShowsForTheNextOne) {
  // Both controls are hidden before the spawn, so the new character has to find inactive objects
  // as well as active ones.
  w.stick()->Hide();
  w.button("DropButton")->object()->SetActive(false);
  PlayerController* pc = Spawn(kOpen);
  EXPECT_TRUE(w.stick()->object()->activeSelf());
  EXPECT_EQ(pc->handInteract->dropbutton.get(), w.button("DropButton"));
}

TEST_F(ControllerTest, AClickAfterTheCharacterIsGoneReachesNobody) {
  PlayerController* pc = Spawn(kOpen);
  World::Scope scope(&w.world());
  w.world().Destroy(pc->object());
  w.Frames(1);
  EXPECT_TRUE(w.Click("RunButton"));
  // The click itself still succeeds because the button outlives the character; the zero count
  // shows that the character took its listener with it.
  EXPECT_EQ(w.button("RunButton")->onClick.listenerCount(), 0u);
}

// ---- movement

TEST_F(ControllerTest, TheJoystickMovesTheCharacterAlongItsOwnForward) {
  PlayerController* pc = Spawn(kOpen);
  w.Frames(5);
  // A yaw of 90 degrees turns local forward from +z to +x, so one second of walking should add
  // walkSpeed metres to x and leave z alone. Movement along world axes would fail here.
  pc->transform()->setEulerAngles({0, 90, 0});  // facing +x
  Vec3 from = pc->transform()->position();
  w.Forward(true);
  w.Run(1);
  Vec3 moved = pc->transform()->position() - from;
  EXPECT_NEAR(moved.x, pc->walkSpeed, 0.15f);
  EXPECT_NEAR(moved.z, 0, 0.05f);
  EXPECT_NEAR(moved.y, 0, 0.05f);
  EXPECT_TRUE(pc->playerMoving);
  EXPECT_TRUE(pc->isGrounded);
  EXPECT_NEAR(CameraAnim(pc)->GetFloat("Velocity"), pc->walkSpeed, 0.1f);
  // The camera animation plays in proportion to speed, at a third of the velocity, and returns to
  // exactly 1 at standstill.
  EXPECT_NEAR(CameraAnim(pc)->speed, pc->walkSpeed / 3, 0.05f);
  EXPECT_GT(Body(pc)->GetFloat("DirectionX"), 0.9f);  // damped toward the stick's 1
  w.Forward(false);
  w.Frames(3);
  EXPECT_FALSE(pc->playerMoving);
  EXPECT_EQ(CameraAnim(pc)->speed, 1);
}

TEST_F(ControllerTest, WithoutAJoystickTheCharacterStandsStill) {
  World::Scope scope(&w.world());
  w.world().Destroy(w.stick()->object());
  w.Frames(1);
  PlayerController* pc = Spawn(kOpen);
  w.Forward(true);
  w.Run(0.5f);
  EXPECT_EQ(pc->transform()->position(), kOpen);
  // The half second above is 25 frames, yet it adds only one message to the one from Start: the
  // warning must not repeat on every step.
  EXPECT_EQ(w.log().Count("no joystick"), 2u);  // at start and once when stepping
}

TEST_F(ControllerTest, LockedTheCharacterStaysAndItsDirectionSinksToZero) {
  PlayerController* pc = Spawn(kOpen);
  w.Forward(true);
  w.Run(0.5f);
  float before = Body(pc)->GetFloat("DirectionX");
  // The direction has to be well above zero first, or its sinking below 0.05 would prove nothing.
  ASSERT_GT(before, 0.5f);
  pc->locked = true;
  Vec3 at = pc->transform()->position();
  w.Run(2);
  EXPECT_EQ(pc->transform()->position(), at);
  EXPECT_LT(Body(pc)->GetFloat("DirectionX"), 0.05f);
  // Clearing locked leaves lockedByDying as the only thing holding the character, so each flag is
  // shown to be enough alone.
  pc->locked = false;
  pc->lockedByDying = true;
  w.Run(0.5f);
  EXPECT_EQ(pc->transform()->position(), at);
}

TEST_F(ControllerTest, HidingTheCharacterStaysButCrouchesAndItsHeightFollows) {
  PlayerController* pc = Spawn(kOpen);
  w.Frames(5);
  Vec3 at = pc->transform()->position();
  pc->SetState(true, 1);
  w.Forward(true);
  w.Run(1);
  EXPECT_EQ(pc->transform()->position(), at);
  EXPECT_TRUE(pc->crouch);
  EXPECT_TRUE(Body(pc)->GetBool("Crouch"));
  EXPECT_NEAR(w.capsule()->height, pc->crouchHeight, 0.01f);
  EXPECT_NEAR(pc->cameraTransform->localPosition().y, pc->cameraCrouchOffset, 0.01f);
  EXPECT_FALSE(Body(pc)->GetBool("Sleep"));
}

// ---- stamina

TEST_F(ControllerTest, RunningOutOfStaminaStopsTheRunAfterMaxOverConsumption) {
  PlayerController* pc = Spawn(kOpen);
  w.Frames(5);
  // Seconds of running that a full bar allows. The checks sit 0.1 s on either side of this moment,
  // which leaves room for frame rounding.
  const float runOut = pc->m_maxStamina / pc->m_staminaConsumptionSpeed;
  w.Forward(true);
  pc->SetRun();
  ASSERT_NEAR(pc->MoveSpeed(), pc->runSpeed, 1e-6);
  w.Run(runOut - 0.1f);
  EXPECT_TRUE(pc->m_running);
  EXPECT_EQ(Bar()->color, Color::White());
  w.Run(0.2f);
  EXPECT_FALSE(pc->m_running);
  EXPECT_TRUE(pc->StaminaRecovery());
  EXPECT_EQ(Bar()->color, Color::Red());
  EXPECT_FALSE(w.find("RunArrow")->activeSelf());
  EXPECT_NEAR(pc->MoveSpeed(), pc->walkSpeed, 1e-6);

  // The run button keeps it off until the stamina is full again.
  w.Run(1);
  pc->SetRun();
  EXPECT_FALSE(pc->m_running);
  EXPECT_NEAR(pc->MoveSpeed(), pc->walkSpeed, 1e-6);
  // Time to fill an empty bar. About a second of recovery has already passed, so this wait runs
  // over the full mark with some margin.
  const float refill = pc->m_maxStamina / pc->m_staminaRecoverySpeed;
  w.Run(refill);
  EXPECT_FALSE(pc->StaminaRecovery());
  EXPECT_EQ(Bar()->color, Color::White());
  // The last recovery step may overshoot the maximum, hence at least rather than equal.
  EXPECT_GE(pc->m_stamina, pc->m_maxStamina);
  EXPECT_NEAR(Bar()->fillAmount, pc->m_stamina / 100, 0.01f);
  pc->SetRun();
  EXPECT_TRUE(pc->m_running);
  EXPECT_NEAR(pc->MoveSpeed(), pc->runSpeed, 1e-6);
}

TEST_F(ControllerTest, StaminaIsSpentOnlyByARunFasterThanTheLimit) {
  struct Case {
    const char* name;
    bool crouched;
    bool unlimited;
    bool blocked;  // running against a wall: slower than the limit
    bool spends;
  };
  const Case cases[] = {
      {"running in the open", false, false, false, true},
      {"running crouched", true, false, false, false},
      {"unlimited stamina", false, true, false, false},
      {"running into a wall", false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerWorld fresh;
    // The wall's south face is at z = -6.5, so starting at z = -7 the character is pressed against
    // it almost at once and its real speed stays low although it is set to run.
    PlayerController* pc = fresh.Spawn(c.blocked ? Vec3(20, 0, -7.0f) : kOpen);
    ASSERT_NE(pc, nullptr);
    fresh.Frames(5);
    // Starting halfway leaves space to move both ways, so one second shows a clear loss or gain.
    pc->m_stamina = 50;
    pc->m_unlimitedStamina = c.unlimited;
    if (c.crouched) pc->SetCrouch();
    pc->SetRun();
    fresh.Forward(true);
    fresh.Run(1);
    if (c.spends)
      EXPECT_NEAR(pc->m_stamina, 50 - pc->m_staminaConsumptionSpeed, 1);
    else
      EXPECT_NEAR(pc->m_stamina, 50 + pc->m_staminaRecoverySpeed, 1);
  }
}

TEST_F(ControllerTest, RunningWhileCrouchedKeepsCrouchSpeedUntilStandingUp) {
  PlayerController* pc = Spawn(kOpen);
  w.Frames(5);
  pc->SetCrouch();
  pc->SetRun();
  EXPECT_TRUE(pc->m_running);
  EXPECT_NEAR(pc->MoveSpeed(), pc->crouchSpeed, 1e-6);
  w.Forward(true);
  w.Run(2);
  // Two seconds of crouched running cost nothing, as the crouched speed does not count as a run.
  EXPECT_EQ(pc->m_stamina, 100);
  Vec3 from = pc->transform()->position();
  w.Run(1);
  EXPECT_NEAR(math::Distance(pc->transform()->position(), from), pc->crouchSpeed, 0.1f);
  // The run flag survived the crouch, so standing up goes straight to runSpeed without another
  // SetRun.
  pc->SetCrouch();  // nothing overhead: stands up, running
  EXPECT_FALSE(pc->crouch);
  EXPECT_NEAR(pc->MoveSpeed(), pc->runSpeed, 1e-6);
  pc->SetRun();
  EXPECT_NEAR(pc->MoveSpeed(), pc->walkSpeed, 1e-6);
}

// ---- crouching

TEST_F(ControllerTest, TheFreeHeightDecidesWhetherACrouchingCharacterStandsUp) {
  struct Case {
    const char* name;
    Vec3 at;
    bool standsUp;
    float room;  // floor to ceiling; 0 for the open
  };
  const Case cases[] = {
      {"nothing overhead", kOpen, true, 0},
      {"a 2.2 m ceiling", kLow, false, kLowRoom},
      {"a 2.8 m ceiling", kHigh, true, kHighRoom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerWorld fresh;
    // Crouch in the open south of the spot, then walk under it.
    PlayerController* pc = fresh.Spawn(c.at - Vec3(0, 0, 4));
    ASSERT_NE(pc, nullptr);
    fresh.Frames(5);
    pc->SetCrouch();
    fresh.Run(1);
    fresh.Forward(true);
    // The walk starts 4 m south of the spot. For the low ceiling that is z = 2, outside its z 4..8
    // span, so the crouch itself happens in the open.
    ASSERT_TRUE(fresh.Until([&] { return pc->transform()->position().z >= c.at.z; }, 5));
    fresh.Forward(false);
    fresh.Frames(2);
    // From the capsule's foot (a skin above the floor) until the sphere of its radius
    // touches the ceiling.
    CharacterController* cc = fresh.capsule();
    float free = pc->CheckDistance();
    if (c.room == 0)
      EXPECT_EQ(free, PlayerController::kFreeHeightNone);
    else
      EXPECT_NEAR(free, c.room - cc->radius - cc->skinWidth, 0.02f);
    // Asks to stand up. The 2 m capsule would fit below 2.2 m, but the controller wants more free
    // height than that and stays crouched at crouchSpeed.
    pc->SetCrouch();
    EXPECT_EQ(pc->crouch, !c.standsUp);
    EXPECT_NEAR(pc->MoveSpeed(), c.standsUp ? pc->walkSpeed : pc->crouchSpeed, 1e-6);
  }
}

TEST_F(ControllerTest, TheCapsuleAndCameraBlendAndTheFootStaysPut) {
  PlayerController* pc = Spawn(kOpen);
  w.Frames(5);
  CharacterController* cc = w.capsule();
  // World height of the capsule's lower end. When the height shrinks, the centre must drop by half
  // as much: 0.4 m less height needs a centre 0.2 m lower, or the foot would leave the floor.
  auto foot = [&] { return pc->transform()->position().y + cc->center.y - cc->height / 2; };
  float standingFoot = foot();
  pc->SetCrouch();
  w.Frames(1);
  // One step of t * lerpSpeed = 0.2 toward the crouch height.
  EXPECT_NEAR(cc->height, pc->normalHeight + (pc->crouchHeight - pc->normalHeight) * 0.2f, 1e-4);
  EXPECT_NEAR(foot(), standingFoot, 1e-4);
  // Fifty steps that each close a fifth of the gap leave 0.8^50, about 0.00001 of it, well inside
  // the tolerance.
  w.Run(1);
  EXPECT_NEAR(cc->height, pc->crouchHeight, 0.01f);
  EXPECT_NEAR(foot(), standingFoot, 0.01f);
  EXPECT_NEAR(pc->cameraTransform->localPosition().y, pc->cameraCrouchOffset, 0.01f);
  pc->SetCrouch();
  w.Run(1);
  EXPECT_NEAR(cc->height, pc->normalHeight, 0.01f);
  EXPECT_NEAR(cc->center.y, 0, 0.01f);
  EXPECT_NEAR(pc->cameraTransform->localPosition().y, pc->cameraNormalOffset, 0.01f);
}

TEST_F(ControllerTest, GettingUpStandsEvenUnderALowCeilingAndLeavingABedClearsSleep) {
  PlayerController* pc = Spawn(kLow - Vec3(0, 0, 4));
  w.Frames(5);
  pc->SetCrouch();
  w.Run(1);
  w.Forward(true);
  ASSERT_TRUE(w.Until([&] { return pc->transform()->position().z >= kLow.z; }, 5));
  w.Forward(false);
  pc->SetState(true, 2);
  EXPECT_TRUE(Body(pc)->GetBool("Sleep"));
  pc->SetState(false, 2);
  EXPECT_FALSE(Body(pc)->GetBool("Sleep"));
  EXPECT_FALSE(pc->hiding);
  pc->m_running = true;
  // Unlike SetCrouch, GetUp does not ask for free height, so it stands the character up below the
  // same ceiling that makes SetCrouch refuse. It also picks the speed from the run flag set just
  // above.
  pc->GetUp();
  EXPECT_FALSE(pc->crouch);
  EXPECT_NEAR(pc->MoveSpeed(), pc->runSpeed, 1e-6);
}

// ---- falls

TEST_F(ControllerTest, ALongFallHidesTheControlsUntilAfterTheLanding) {
  PlayerController* pc = Spawn(kOverPit);
  TouchController* touch = pc->touchController.get();
  CameraLook* look = touch->_CameraLook.get();
  // The view is tilted and the character crouched beforehand, so that the levelled camera and the
  // standing up on landing are visible changes.
  look->XRotation = 30;
  pc->cameraTransform->setLocalEulerAngles({30, 0, 0});
  pc->SetCrouch();

  ASSERT_TRUE(w.Until([&] { return pc->fallTime > pc->fallDistance; }, 2));
  // Until stops as soon as the threshold is passed; one more frame lets the controller act on it.
  w.Frames(1);
  EXPECT_TRUE(pc->isFalling);
  EXPECT_FALSE(w.stick()->object()->activeSelf());
  EXPECT_FALSE(touch->enabled());
  EXPECT_EQ(look->XRotation, 0);
  EXPECT_NEAR(math::Angle(pc->cameraTransform->localRotation(), math::Identity()), 0, 1e-3);
  EXPECT_TRUE(CameraAnim(pc)->GetBool("Fall"));
  EXPECT_LT(pc->gravity, pc->gravityDefault);  // the fall speeds up

  ASSERT_TRUE(w.Until([&] { return pc->isGrounded; }, 5));
  EXPECT_FALSE(pc->isFalling);
  EXPECT_EQ(pc->fallTime, 0);
  EXPECT_EQ(pc->gravity, pc->gravityDefault);
  EXPECT_FALSE(CameraAnim(pc)->GetBool("Fall"));
  EXPECT_TRUE(CameraAnim(pc)->GetTrigger("Falled"));
  EXPECT_FALSE(pc->crouch);  // nothing overhead: the hard landing stood it up

  // The delay counts from the landing, which Until has just caught to the frame. The controls must
  // still be hidden 0.1 s before it ends and be back 0.1 s after.
  w.Run(PlayerController::kControlsDelay - 0.1f);
  EXPECT_FALSE(w.stick()->object()->activeSelf());
  EXPECT_FALSE(touch->enabled());
  w.Run(0.2f);
  EXPECT_TRUE(w.stick()->object()->activeSelf());
  EXPECT_TRUE(touch->enabled());
}

TEST_F(ControllerTest, AShortDropIsNoFall) {
  PlayerController* pc = Spawn(kOverStep);
  pc->SetCrouch();
  // Waits for the drop to begin first, so that the next wait cannot end on ground contact from
  // before it.
  ASSERT_TRUE(w.Until([&] { return pc->fallTime > 0; }, 1));
  ASSERT_TRUE(w.Until([&] { return pc->isGrounded; }, 1));
  EXPECT_TRUE(w.stick()->object()->activeSelf());
  EXPECT_TRUE(pc->touchController->enabled());
  EXPECT_FALSE(CameraAnim(pc)->GetTrigger("Falled"));
  EXPECT_TRUE(pc->crouch);
  EXPECT_EQ(pc->gravity, pc->gravityDefault);
}

TEST_F(ControllerTest, ACatchStopsThePendingReturnOfTheControls) {
  PlayerController* pc = Spawn(kOverPit);
  ASSERT_TRUE(w.Until([&] { return pc->isFalling; }, 2));
  ASSERT_TRUE(w.Until([&] { return pc->isGrounded; }, 5));
  // The catch comes right after the landing, while the return of the controls is still pending; it
  // must cancel that return.
  pc->CatchPlayer(1);
  w.Run(2);
  EXPECT_FALSE(w.stick()->object()->activeSelf());
  EXPECT_FALSE(pc->touchController->enabled());
  EXPECT_TRUE(pc->locked);
  EXPECT_TRUE(pc->lockedByDying);
}

// ---- the catch and sounds

TEST_F(ControllerTest, TheCatchStandsTheCharacterAndLocksIt) {
  PlayerController* pc = Spawn(kOpen);
  w.Frames(5);
  pc->SetCrouch();
  pc->SetRun();
  w.Run(1);
  pc->CatchPlayer(1);
  EXPECT_FALSE(pc->crouch);
  EXPECT_NEAR(pc->MoveSpeed(), pc->walkSpeed, 1e-6);
  // Exact equality with no frame stepped since the catch: the capsule and camera snap to standing
  // here instead of blending as they do after SetCrouch.
  EXPECT_EQ(w.capsule()->height, pc->normalHeight);
  EXPECT_EQ(pc->cameraTransform->localPosition(), Vec3(0, pc->cameraNormalOffset, 0));
  EXPECT_FALSE(pc->m_breathAS->object()->activeSelf());
  EXPECT_TRUE(pc->locked && pc->lockedByDying);
  for (int state : {0, 3}) {
    // Cleared each time, because the catch above left it set and a state that locks would
    // otherwise go unnoticed.
    pc->locked = false;
    pc->CatchPlayer(state);
    EXPECT_FALSE(pc->locked) << state;
  }
}

TEST_F(ControllerTest, OnlyTheSecondOfTwoFootstepsIsEverPlayed) {
  PlayerController* pc = Spawn(kOpen);
  pc->footSteps = {"no such step", "footstep"};
  // If the pick included the first entry with even odds, fifty calls would miss it only once in
  // 2^50 runs.
  for (int i = 0; i < 50; ++i) pc->FootStepPlay();
  EXPECT_FALSE(w.log().Contains("no such step"));
  EXPECT_TRUE(pc->AS->isPlaying());
  EXPECT_NEAR(pc->AS->volume, pc->MoveSpeed() / 6, 1e-6);
  pc->AS->Stop();
  // With a single entry there is no second one to play, so the source stays silent.
  pc->footSteps = {"footstep"};
  pc->FootStepPlay();
  EXPECT_FALSE(pc->AS->isPlaying());
}

TEST_F(ControllerTest, BreathingRisesWhileSeenAndFadesOtherwise) {
  PlayerController* pc = Spawn(kOpen);
  AudioSource* breath = pc->m_breathAS.get();
  breath->volume = 0;
  pc->m_enemySeePlayer = true;
  w.Run(1);
  // From 0, breathing gains 0.5 per second while the character is seen; unseen it loses 0.15 per
  // second, so the next second ends at 0.5 - 0.15 = 0.35.
  EXPECT_NEAR(breath->volume, 0.5f, 0.02f);
  pc->m_enemySeePlayer = false;
  w.Run(1);
  EXPECT_NEAR(breath->volume, 0.35f, 0.02f);
}

}  // namespace
}  // namespace hollow::test
