/*
 * Drives a chaser that patrols Targets until something outside sets _isChasing, then follows
 * Player each frame. A chase ends when the remaining path grows too long or when the agent has no
 * path left, which starts Taunt. Taunt runs across frames together with CoolDown, and the flags
 * _isChasing, _CanChase and taunting_ are how these routines, Update and the vision cone
 * coordinate.
 */
#include "monster/EnemyAI.h"

#include "platform/engine/World.h"
#include "player/PlayerController.h"
#include "session/PlayerManager.h"

namespace hollow {

HOLLOW_TYPE(EnemyAI) {
  t.Field("Agent", &EnemyAI::Agent)
      .Field("anim", &EnemyAI::anim)
      .Field("Targets", &EnemyAI::Targets)
      .Field("src", &EnemyAI::src)
      .Field("clips", &EnemyAI::clips)
      .Field("Eyes", &EnemyAI::Eyes)
      .Field("Player", &EnemyAI::Player)
      .Field("i", &EnemyAI::i)
      .Field("_MaxChaseDist", &EnemyAI::_MaxChaseDist)
      .Field("_isChasing", &EnemyAI::_isChasing)
      .Field("_TauntrotationSpeed", &EnemyAI::_TauntrotationSpeed)
      .Field("_ChaseDelay", &EnemyAI::_ChaseDelay)
      .Field("_CanChase", &EnemyAI::_CanChase)
      .Operation("Step", &EnemyAI::Step);
}

void EnemyAI::Start() {
  if (Targets.empty() || i < 0 || static_cast<size_t>(i) >= Targets.size() || !Targets[i]) {
    log().Warning(describe() + ": no waypoint " + std::to_string(i) + "; the chaser stands");
    return;
  }
  if (Agent) Agent->SetDestination(Targets[i]->position());
}

void EnemyAI::FindPlayer() {
  if (Player) return;
  PlayerManager* director = PlayerManager::instance;
  if (PlayerController* local = director ? director->CurrentPlayerController.get() : nullptr) {
    Player = local->object();
    return;
  }
  if (reportedNoPlayer_) return;
  reportedNoPlayer_ = true;
  log().Info(describe() + ": no local character yet; the chaser waits for one");
}

void EnemyAI::Update() {
  FindPlayer();
  // The cone shows only while a new chase could start, so it stays hidden during a chase, a taunt
  // and the cool-down.
  if (Object* eyes = Eyes.get()) eyes->SetActive(!_isChasing && _CanChase);
  NavMeshAgent* agent = Agent.get();
  if (!agent) return;
  if (_isChasing) {
    if (Object* player = Player.get()) agent->SetDestination(player->transform()->position());
    if (agent->remainingDistance() > _MaxChaseDist) {
      _isChasing = false;
      log().Info("cok uzak");
    }
    // One taunt at a time: a routine a frame would stack cool-downs and turns.
    if (!agent->hasPath() && !taunting_) StartRoutine(Taunt());
    return;
  }
  if (Targets.empty()) return;
  // A pending path is excluded because its remaining distance does not yet describe the new
  // destination.
  if (!agent->pathPending() && agent->remainingDistance() <= agent->stoppingDistance &&
      (!agent->hasPath() || agent->velocity() == Vec3(0))) {
    // Wraps to the first waypoint after the last: with 3 targets, 2 is followed by 0.
    i = (i + 1) % static_cast<int32_t>(Targets.size());
    if (Transform* next = Targets[i].get()) agent->SetDestination(next->position());
  }
}

Routine EnemyAI::Taunt() {
  taunting_ = true;
  // The cool-down runs alongside the taunt, not after it: with a delay of 5 s and a taunt of 2.7
  // s, about 2.3 s remain once the taunt ends.
  StartRoutine(CoolDown());
  if (anim) anim->SetTrigger("Taunt");
  // Turns upright to face the player while it taunts.
  for (float t = 0; t < kTauntSeconds; t += time().deltaTime) {
    Object* player = Player.get();
    if (player) {
      Vec3 to = player->transform()->position() - transform()->position();
      to.y = 0;
      // A player directly above or below leaves no horizontal direction to look along.
      if (math::Magnitude(to) > 1e-3f) {
        Quat face = math::LookRotation(to);
        // The share of the remaining turn made this frame: speed 5 at 0.02 s gives 0.1. The clamp
        // stops a long frame from overshooting.
        float k = math::Clamp01(_TauntrotationSpeed * time().deltaTime);
        transform()->setRotation(glm::slerp(transform()->rotation(), face, k));
      }
    }
    co_await NextFrame{};
  }
  _isChasing = false;
  taunting_ = false;
}

Routine EnemyAI::CoolDown() {
  _CanChase = false;
  co_await Seconds(_ChaseDelay);
  _CanChase = true;
}

void EnemyAI::Step() {
  AudioSource* source = src.get();
  if (!source || clips.empty()) return;
  // Both bounds are inclusive, hence the minus one; the empty check above keeps it from wrapping
  // below zero.
  std::uniform_int_distribution<size_t> pick(0, clips.size() - 1);
  source->PlayOneShot(clips[pick(random_)]);
}

}  // namespace hollow
