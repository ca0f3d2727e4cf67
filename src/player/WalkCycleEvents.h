#pragma once
// The events of a character's walk cycle: the body's animation has no clips of its
// own, so this stands in for their footfall events. Every `strideLength` metres its
// object travels over the ground plane it raises `onStep` (the footstep sound of
// the character, wired in the template). It counts the owner's character and the
// copies the network moves alike, so every client hears every player walk.

#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"

namespace hollow {

class WalkCycleEvents : public Behaviour {
  HOLLOW_COMPONENT(WalkCycleEvents, Behaviour)

 public:
  float strideLength = 0.8f;  ///< metres between two footfalls
  float jumpDistance =
      3;  ///< metres in one frame taken as a jump (a spawn, a copy catching up): no step
  SceneEvent onStep;

  /// Metres walked since the last footfall.
  float walked() const { return walked_; }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  Vec3 last_{0};
  float walked_ = 0;
};

}  // namespace hollow
