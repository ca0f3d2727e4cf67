#pragma once
// A camera: what it sees is drawn when it is enabled and active; the renderer reads
// these settings.

#include <cstdint>

#include "platform/engine/Behaviour.h"

namespace hollow {

class Camera : public Behaviour {
  HOLLOW_COMPONENT(Camera, Behaviour)

 public:
  float fieldOfView = 60;       // vertical, degrees
  float nearClipPlane = 0.05f;  // metres
  float farClipPlane = 200;     // metres
  int32_t cullingMask = -1;     // bit n set: layer n is drawn
  float depth = 0;              // cameras draw in rising depth order; the last one on top

  bool Draws(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace hollow
