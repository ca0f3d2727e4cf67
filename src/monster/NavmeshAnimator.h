#pragma once
// Feeds an animation controller with a navigation agent's speed ("X") and the
// direction of its motion relative to the facing ("Y"), and plays footsteps. On the
// monster's copies the agent's velocity is the one the host's stream carries.

#include <random>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/nav/NavMeshAgent.h"

namespace hollow {

class NavmeshAnimator : public Behaviour {
  HOLLOW_COMPONENT(NavmeshAnimator, Behaviour)

 public:
  static constexpr float kDampTime = 0.23f;

  Ref<NavMeshAgent> agent;
  Ref<Animator> animator;
  std::vector<std::string> clip;
  Ref<AudioSource> source;

  /// Animation event: one of `clip` becomes the source's clip and starts, cutting off
  /// the step before.
  void PlayFootStep();
  /// "Y" for a motion `degrees` off the facing.
  static float DirectionValue(float degrees);

 protected:
  void Update() override;

 private:
  std::minstd_rand random_{World::DrawSeed()};
};

}  // namespace hollow
