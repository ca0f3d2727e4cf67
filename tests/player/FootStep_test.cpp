// The footstep player of a skin body, called by its walk's animation events.

#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/engine/World.h"
#include "player/FootStep.h"

namespace hollow::test {
namespace {

TEST(FootStepTest, AFootstepPlaysOneOfItsClipsAndNothingWithoutClips) {
  World world;
  World::Scope scope(&world);
  Object* o = world.CreateObject("Body");
  auto* source = o->AddComponent<AudioSource>();
  source->playOnAwake = false;
  auto* steps = o->AddComponent<FootStep>();
  steps->source = source;
  world.Step(0.02f);
  steps->PlayFootStep();
  EXPECT_FALSE(source->isPlaying());
  steps->clip = {"footstep"};
  steps->PlayFootStep();
  EXPECT_TRUE(source->isPlaying());
}

}  // namespace
}  // namespace hollow::test
