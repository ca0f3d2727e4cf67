/*
 * Follows the door's animation by clip name and moves the leaf in code. Awake records the shut
 * position, and Update picks a target from the last matching clip.
 */
#include "interaction/DoorSlide.h"

#include <algorithm>

#include "platform/engine/Time.h"

namespace hollow {

HOLLOW_TYPE(DoorSlide) {
  t.Field("anim", &DoorSlide::anim)
      .Field("openClips", &DoorSlide::openClips)
      .Field("closeClips", &DoorSlide::closeClips)
      .Field("leaf", &DoorSlide::leaf)
      .Field("openOffset", &DoorSlide::openOffset)
      .Field("speed", &DoorSlide::speed);
}

void DoorSlide::Awake() {
  if (Transform* t = leaf.get()) shut_ = t->localPosition();
}

void DoorSlide::Update() {
  Transform* t = leaf.get();
  if (!t) return;
  // When nothing plays, opening_ keeps its value, so the leaf finishes its move after the clip
  // ends.
  if (const Animation* a = anim.get(); a && a->isPlaying()) {
    const std::string& clip = a->currentClip();
    auto has = [&](const std::vector<std::string>& names) {
      return std::find(names.begin(), names.end(), clip) != names.end();
    };
    if (has(openClips)) opening_ = true;
    if (has(closeClips)) opening_ = false;
  }
  Vec3 target = opening_ ? shut_ + openOffset : shut_;
  // At speed 1.5 and a frame of 0.02 seconds the leaf moves 0.03 metres, and MoveTowards stops at
  // the target without overshooting.
  t->setLocalPosition(math::MoveTowards(t->localPosition(), target, speed * time().deltaTime));
}

}  // namespace hollow
