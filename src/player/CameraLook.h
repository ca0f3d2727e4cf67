#pragma once
// Looking around: on the first-person camera of the player character. Each frame it
// applies the look vector that the touch look (and the captured mouse) writes into
// it: the vertical part tilts this camera (pitch, -90 looking up .. 90 looking down),
// the horizontal part turns the character's body about its up axis.
//
// The look vector is a movement (inches of finger or mouse this frame), so it turns
// by a fixed angle per inch, never scaled by the frame's time: the same drag turns as
// far at any frame rate. The angle per inch is the sensitivity times kLookSeconds,
// which keeps the turn the sensitivity gave at 60 frames a second.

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
  /// Seconds of turning at the sensitivity's rate that one inch of look vector makes.
  static constexpr float kLookSeconds = 1.0f / 60;

 private:
  float XMove = 0;  // horizontal turn of this frame, degrees
  float YMove = 0;  // vertical turn of this frame, degrees

 public:
  float XRotation = 0;        ///< pitch in degrees, -90..90
  Ref<Transform> PlayerBody;  ///< editor-set: the body turned about its up axis
  Vec2 LockAxis{0, 0};        ///< look vector of this frame, written by the touch look
  float Sensivity = 30;       ///< degrees per second per unit of the look vector
  Ref<Slider> mainSlider;     ///< the in-game screen's sensitivity slider, found at start

  /// Degrees the view turns for one inch of look vector.
  float DegreesPerInch() const { return Sensivity * kLookSeconds; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  uint64_t sliderListener_ = 0;
};

}  // namespace hollow
