#pragma once
// Loads a scene by its build index (the intro's way on).

#include <cstdint>

#include "platform/engine/Behaviour.h"

namespace hollow {

class Intro : public Behaviour {
  HOLLOW_COMPONENT(Intro, Behaviour)

 public:
  int32_t levelID = 0;  ///< build index of the scene to load

  void LoadScene();
};

}  // namespace hollow
