#pragma once
// Looking around on a phone: on the first-person camera of the player character.
// Each frame it applies the look vector that the touch look writes into it: the
// vertical part tilts this camera (pitch, -90 looking up .. 90 looking down), the
// horizontal part turns the character's body about its up axis.

#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Vec2Field.h"

namespace hollow {

class CameraLook : public Behaviour {
  HOLLOW_COMPONENT(CameraLook, Behaviour)

 public:
  /// Stored setting with the look sensitivity; 250 when absent.
  static constexpr const char* kSensKey = "Sens";
  static constexpr float kDefaultSens = 250;

 private:
  float XMove = 0;  // horizontal turn of this frame, degrees
  float YMove = 0;  // vertical turn of this frame, degrees

 public:
  float XRotation = 0;        ///< pitch in degrees, -90..90
  Ref<Transform> PlayerBody;  ///< editor-set: the body turned about its up axis
  Vec2 LockAxis{0, 0};        ///< look vector of this frame, written by the touch look
  float Sensivity = 30;       ///< degrees per second per unit of the look vector
  Ref<Slider> mainSlider;     ///< the in-game screen's sensitivity slider, found at start

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  uint64_t sliderListener_ = 0;
};

}  // namespace hollow
