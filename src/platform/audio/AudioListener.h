#pragma once
// The ear, usually on the camera. 3D sounds are attenuated and panned from the
// active listener: the one enabled most recently of those still enabled. With none,
// the ear sits at the world origin looking along +Z.

#include "platform/engine/Behaviour.h"

namespace hollow {

class AudioListener : public Behaviour {
  HOLLOW_COMPONENT(AudioListener, Behaviour)

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace hollow
