#pragma once
// The volume sliders of the music and the effects. A slider's value is the mixer
// level in decibels (the scene gives the sliders -80 .. 0); the levels are kept in
// the stored settings when the sliders' screen closes.

#include "platform/engine/Behaviour.h"
#include "platform/ui/Slider.h"

namespace hollow {

class AudioManager : public Behaviour {
  HOLLOW_COMPONENT(AudioManager, Behaviour)

 public:
  /// Stored settings (float, dB) and mixer parameters of the two levels.
  static constexpr const char* kMusicVolume = "musicVolume";
  static constexpr const char* kSfxVolume = "sfxVolume";

  Ref<Slider> musicSlider;
  Ref<Slider> sfxSlider;

  /// Bound to the sliders: mixer level in dB.
  void SetMusicVolume(float value);
  void SetSfxVolume(float value);

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace hollow
