/*
 * Keeps the time of one named clip and does no posing itself. Play checks the name, stores it in
 * current_ and rewinds; Update moves time_ on and wraps or stops at the end. An empty current_
 * means that nothing is playing.
 */
#include "platform/anim/Animation.h"

#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(Animation) {
  t.Field("clipNames", &Animation::clipNames)
      .Field("clipLengths", &Animation::clipLengths)
      .Field("clip", &Animation::clip)
      .Field("playAutomatically", &Animation::playAutomatically)
      .Field("loop", &Animation::loop)
      .Field("speed", &Animation::speed);
  t.Operation("Play", &Animation::PlayNamed).Operation("Stop", &Animation::Stop);
}

// Gives -1 for an unknown name but 0 for a known one with no length listed, so Play accepts the
// latter.
float Animation::LengthOf(std::string_view name) const {
  for (size_t i = 0; i < clipNames.size(); ++i)
    if (clipNames[i] == name) return i < clipLengths.size() ? clipLengths[i] : 0;
  return -1;
}

bool Animation::Play() {
  return !clip.empty() && Play(clip);
}

bool Animation::Play(std::string_view name) {
  if (LengthOf(name) < 0) {
    log().Warning(describe() + ": no clip named \"" + std::string(name) + "\"");
    return false;
  }
  current_ = std::string(name);
  time_ = 0;
  return true;
}

void Animation::Stop() {
  current_.clear();
  time_ = 0;
}

void Animation::Start() {
  if (playAutomatically) Play();
}

void Animation::Update() {
  if (current_.empty()) return;
  time_ += time().deltaTime * speed;
  float length = LengthOf(current_);
  if (time_ < length) return;
  // Subtracting keeps the overshoot: at length 2, a time of 4.5 becomes 0.5. A clip of length 0
  // must not enter the loop, which would never end, so it stops instead.
  if (loop && length > 0) {
    while (time_ >= length) time_ -= length;
  } else {
    Stop();
  }
}

}  // namespace hollow
