/*
 * Plays one randomly picked clip per call.
 */
#include "player/FootStep.h"

namespace hollow {

HOLLOW_TYPE(FootStep) {
  t.Field("controller", &FootStep::controller)
      .Field("animator", &FootStep::animator)
      .Field("clip", &FootStep::clip)
      .Field("source", &FootStep::source)
      .Operation("PlayFootStep", &FootStep::PlayFootStep);
}

void FootStep::PlayFootStep() {
  AudioSource* s = source.get();
  if (clip.empty() || !s) return;
  // Both bounds are inclusive, and the empty check must come first: size() - 1 would wrap around
  // at zero.
  std::uniform_int_distribution<size_t> pick(0, clip.size() - 1);
  s->PlayOneShot(clip[pick(random_)]);
}

}  // namespace hollow
