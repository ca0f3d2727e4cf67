#pragma once
// The sound buttons of the pause screen: each press flips the music or the effects
// on or off, with the button's picture showing which.

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/ui/Image.h"

namespace hollow {

class PauseMenu : public Behaviour {
  HOLLOW_COMPONENT(PauseMenu, Behaviour)

 public:
  Ref<Image> sfxImage;
  std::string sfxOn;   ///< picture of the effects button while on
  std::string sfxOff;  ///< ... while off
  Ref<Image> musicImage;
  std::string musicOn;
  std::string musicOff;

  void SetMusicVal();
  void SetSfxVal();

 protected:
  void Start() override;

 private:
  /// A stored 0 turns on, anything else off.
  void Flip(bool music);
};

}  // namespace hollow
