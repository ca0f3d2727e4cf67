#pragma once
// The volume sliders of the music and the effects. A slider's value is the mixer
// level in decibels (the scene gives the sliders -80 .. 0). A level is stored once the
// slider has rested for a moment (a drag would write every frame), and whatever is
// still unstored when the sliders' screen closes.

#include "platform/engine/Behaviour.h"
#include "platform/ui/Slider.h"

namespace hollow {

class AudioManager : public Behaviour {
  HOLLOW_COMPONENT(AudioManager, Behaviour)

 public:
  /// Stored settings (float, dB) and mixer parameters of the two levels.
  static constexpr const char* kMusicVolume = "musicVolume";
  static constexpr const char* kSfxVolume = "sfxVolume";
  /// Real seconds a level must stay unchanged before it is stored.
  static constexpr float kStoreAfterSeconds = 0.3f;

  Ref<Slider> musicSlider;
  Ref<Slider> sfxSlider;

  /// Bound to the sliders: mixer level in dB.
  void SetMusicVolume(float value);
  void SetSfxVolume(float value);

 protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  void Changed();
  /// Stores both mixer levels and flushes the stored settings.
  void Store();

  bool unstored_ = false;
  float restedSeconds_ = 0;
};

}  // namespace hollow
