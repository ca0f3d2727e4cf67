#pragma once
// A lamp: a point, spot or directional light with a colour, an intensity, a reach
// and an optional flicker. A spot light shines along its object's forward axis, a
// directional light everywhere along it.

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"

namespace hollow {

enum class LightType : int32_t { Spot = 0, Directional = 1, Point = 2 };

class Light : public Behaviour {
  HOLLOW_COMPONENT(Light, Behaviour)

 public:
  LightType type = LightType::Point;
  Color color{1.0f, 0.86f, 0.7f, 1};  // a tired bulb
  float intensity = 1;                // multiplies colour; 0 is dark
  float range = 10;                   // metres; point and spot lights fade out to it
  float spotAngle = 45;               // degrees across the whole cone
  float flicker = 0.1f;               // 0..1: how far the intensity dips at worst
  float flickerSpeed = 6;             // dips per second, roughly
  bool shadows = false;               // spot and directional lights only

  /// The intensity at `seconds`, with the flicker applied; the same time always answers the
  /// same value.
  float IntensityAt(double seconds) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace hollow
