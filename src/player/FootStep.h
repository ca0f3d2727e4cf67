#pragma once
// The footstep player of a skin body: its walk animation's events call PlayFootStep.

#include <random>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"

namespace hollow {

class FootStep : public Behaviour {
  HOLLOW_COMPONENT(FootStep, Behaviour)

 public:
  Ref<CharacterController> controller;  ///< not read
  Ref<Animator> animator;               ///< not read
  std::vector<std::string> clip;        ///< clip names; any of them may play
  Ref<AudioSource> source;

  /// One random clip of `clip`, once on `source`; nothing without clips or source.
  void PlayFootStep();

 private:
  std::minstd_rand random_{World::DrawSeed()};
};

}  // namespace hollow
