#pragma once
// Slides the leaf of an automatic door as its clips play: while one of `openClips`
// is the door's last clip the leaf moves to `openOffset` from where it starts, while
// one of `closeClips` is, it moves back, at `speed` metres per second.

#include <string>
#include <vector>

#include "platform/anim/Animation.h"
#include "platform/engine/Behaviour.h"

namespace hollow {

class DoorSlide : public Behaviour {
  HOLLOW_COMPONENT(DoorSlide, Behaviour)

 public:
  Ref<Animation> anim;
  std::vector<std::string> openClips;
  std::vector<std::string> closeClips;
  Ref<Transform> leaf;
  Vec3 openOffset{0};  ///< metres, in the leaf's parent's axes
  float speed = 1.5f;  ///< metres per second

  /// True once the last clip seen was an opening one.
  bool opening() const { return opening_; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  Vec3 shut_{0};
  bool opening_ = false;
};

}  // namespace hollow
