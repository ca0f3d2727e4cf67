#pragma once
// The look of a scene: ambient light, fog and the colour behind everything. The
// renderer uses the first active one it finds; a scene without one gets these
// defaults, a dim and foggy building.

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"

namespace hollow {

class RenderSettings : public Behaviour {
  HOLLOW_COMPONENT(RenderSettings, Behaviour)

 public:
  Color ambientLight{0.07f, 0.07f, 0.09f, 1};
  bool fog = true;
  Color fogColor{0.015f, 0.015f, 0.02f, 1};
  float fogDensity = 0.06f;  // per metre, squared exponential
  Color backgroundColor{0.01f, 0.01f, 0.015f, 1};
};

}  // namespace hollow
