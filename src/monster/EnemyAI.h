#pragma once
// A small local chaser: walks a loop of waypoints; when its vision cone (Eyes) catches
// the player it runs after them until they are too far or reached, then taunts and
// cools down with its cone hidden. No network traffic: one client's scene only, where
// it chases that client's own character.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/nav/NavMeshAgent.h"

namespace hollow {

class EnemyAI : public Behaviour {
  HOLLOW_COMPONENT(EnemyAI, Behaviour)

 public:
  static constexpr float kTauntSeconds = 2.7f;

  Ref<NavMeshAgent> Agent;
  Ref<Animator> anim;  ///< receives the trigger "Taunt"
  std::vector<Ref<Transform>> Targets;
  Ref<AudioSource> src;
  std::vector<std::string> clips;
  ObjectRef Eyes;    ///< carries the vision cone
  ObjectRef Player;  ///< empty in a scene: the local character once it exists
  int32_t i = 0;
  float _MaxChaseDist = 20;  ///< remaining path distance beyond which the chase is given up
  bool _isChasing = false;
  float _TauntrotationSpeed = 5;  ///< how quickly the taunt turns to face the player
  float _ChaseDelay = 5;          ///< cool-down after a taunt, seconds
  bool _CanChase = true;

  /// Animation event of the walk: one of `clips` on `src`.
  void Step();
  Routine Taunt();
  Routine CoolDown();
  /// Whether a taunt is under way.
  bool taunting() const { return taunting_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  /// Fills an empty `Player` with the local character of the match.
  void FindPlayer();

  bool taunting_ = false;
  bool reportedNoPlayer_ = false;
  std::minstd_rand random_{World::DrawSeed()};
};

}  // namespace hollow
