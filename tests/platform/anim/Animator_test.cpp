/*
 * Checks two animation components on objects in a World: Animator as a store of named parameters,
 * and Animation as a player of named clips. Animator values change at the call itself, damped
 * floats included, since those take their time step as an argument. Animation moves its clip on in
 * World::Step, so its tests count frames.
 */
#include <gtest/gtest.h>

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/engine/World.h"

namespace hollow {
namespace {

TEST(AnimatorTest, ParametersDefaultsAndTriggers) {
  World world;
  auto* a = world.CreateObject("Body")->AddComponent<Animator>();
  EXPECT_EQ(a->GetFloat("Speed"), 0);
  EXPECT_FALSE(a->GetBool("Crouch"));
  a->SetFloat("Speed", 2.5f);
  a->SetBool("Crouch", true);
  a->SetInteger("State", 3);
  EXPECT_EQ(a->GetFloat("Speed"), 2.5f);
  EXPECT_TRUE(a->GetBool("Crouch"));
  EXPECT_EQ(a->GetInteger("State"), 3);

  a->SetTrigger("open");
  EXPECT_TRUE(a->GetTrigger("open"));
  a->ResetTrigger("open");
  EXPECT_FALSE(a->GetTrigger("open"));
  a->SetTrigger("close");
  // Consuming reads and clears in one call, so the second attempt finds nothing.
  EXPECT_TRUE(a->ConsumeTrigger("close"));
  EXPECT_FALSE(a->ConsumeTrigger("close"));

  // Operations reachable by name, as scene events call them.
  const OperationInfo* op = Animator::StaticType().FindOperation("SetTrigger");
  ASSERT_TRUE(op);
  Value arg("Dead0");
  EXPECT_TRUE(op->invoke(*a, std::span<const Value>(&arg, 1), nullptr));
  EXPECT_TRUE(a->GetTrigger("Dead0"));
}

TEST(AnimatorTest, DampedFloatApproachesWithoutOvershoot) {
  World world;
  auto* a = world.CreateObject("Body")->AddComponent<Animator>();
  float previous = 0;
  // Ten calls of 0.02 s make 0.2 s against a damp time of 0.1 s. A plain exponential approach
  // would stand at 1 - e^-2, about 0.86, inside the band checked below.
  for (int i = 0; i < 10; ++i) {
    a->SetFloat("Speed", 1, 0.1f, 0.02f);
    float now = a->GetFloat("Speed");
    EXPECT_GT(now, previous);
    EXPECT_LE(now, 1.0f);
    previous = now;
  }
  EXPECT_GT(previous, 0.8f);  // about two damp times in
  EXPECT_LT(previous, 1.0f);
  for (int i = 0; i < 100; ++i) a->SetFloat("Speed", 1, 0.1f, 0.02f);
  EXPECT_NEAR(a->GetFloat("Speed"), 1, 1e-3);
  a->SetFloat("Speed", 0, 0, 0.02f);  // no damping: at once
  EXPECT_EQ(a->GetFloat("Speed"), 0);
}

TEST(AnimationTest, PlaysNamedClipsForTheirLength) {
  World world;
  auto* anim = world.CreateObject("Door")->AddComponent<Animation>();
  // Names and lengths pair up by index: "open" lasts 0.5 s and "close" 1 s.
  anim->clipNames = {"open", "close"};
  anim->clipLengths = {0.5f, 1.0f};
  EXPECT_FALSE(anim->Play("slam"));
  EXPECT_TRUE(world.log().Contains("no clip named \"slam\""));
  EXPECT_TRUE(anim->Play("open"));
  world.Step(0.02f);  // Start
  // With the step above this is at most 0.42 s, short of the 0.5 s clip; ten more frames pass its
  // end.
  for (int i = 0; i < 20; ++i) world.Step(0.02f);
  EXPECT_TRUE(anim->IsPlaying("open"));
  for (int i = 0; i < 10; ++i) world.Step(0.02f);
  EXPECT_FALSE(anim->isPlaying());
  anim->loop = true;
  anim->Play("close");
  // 80 frames are 1.6 s, longer than the clip, so it still plays only because it loops, and its
  // time must have wrapped below 1.
  for (int i = 0; i < 80; ++i) world.Step(0.02f);
  EXPECT_TRUE(anim->IsPlaying("close"));
  EXPECT_LT(anim->clipTime(), 1.0f);
}

}  // namespace
}  // namespace hollow
