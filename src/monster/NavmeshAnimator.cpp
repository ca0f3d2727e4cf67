/*
 * Each frame this turns the agent's velocity into two damped animator parameters, while footsteps
 * are played on request with a randomly picked clip.
 */
#include "monster/NavmeshAnimator.h"

#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(NavmeshAnimator) {
  t.Field("agent", &NavmeshAnimator::agent)
      .Field("animator", &NavmeshAnimator::animator)
      .Field("clip", &NavmeshAnimator::clip)
      .Field("source", &NavmeshAnimator::source)
      .Operation("PlayFootStep", &NavmeshAnimator::PlayFootStep);
}

float NavmeshAnimator::DirectionValue(float degrees) {
  if (degrees < 22.5f) return 0;
  if (degrees < 67.5f) return 0.5f;
  if (degrees < 112.5f) return 1;
  if (degrees < 157.5f) return -0.5f;
  return -1;
}

void NavmeshAnimator::Update() {
  NavMeshAgent* a = agent.get();
  Animator* anim = animator.get();
  if (!a || !anim) return;
  Vec3 v = a->velocity();
  float speed = math::Magnitude(v);
  // A resting agent has no direction to divide out, so it gets angle 0 and with it a Y target of
  // 0.
  float theta = speed > 0 ? math::Angle(transform()->forward(), v / speed) : 0;
  float dt = time().deltaTime;
  anim->SetFloat("Y", DirectionValue(theta), kDampTime, dt);
  anim->SetFloat("X", speed, kDampTime, dt);
}

void NavmeshAnimator::PlayFootStep() {
  AudioSource* s = source.get();
  if (!s || clip.empty()) return;
  // The bounds are inclusive, hence size minus one; the empty check above keeps that from wrapping
  // around.
  std::uniform_int_distribution<size_t> pick(0, clip.size() - 1);
  s->clip = clip[pick(random_)];
  s->Play();
}

}  // namespace hollow
