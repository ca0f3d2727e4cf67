/*
 * Advances an angle by frame time and places the object at that angle on an ellipse in the x-z
 * plane around the centre's present position, so it follows a moving centre.
 */
#include "ui/Orbit.h"

#include <cmath>

#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(Orbit) {
  t.Field("xSpread", &Orbit::xSpread)
      .Field("zSpread", &Orbit::zSpread)
      .Field("yOffset", &Orbit::yOffset)
      .Field("centerPoint", &Orbit::centerPoint)
      .Field("rotSpeed", &Orbit::rotSpeed)
      .Field("rotateClockwise", &Orbit::rotateClockwise)
      .Field("timer", &Orbit::timer);
}

void Orbit::Update() {
  timer += time().deltaTime * rotSpeed;
  const Transform* centre = centerPoint.get();
  if (!centre) return;
  const Vec3 c = centre->position();
  const float x = std::cos(timer) * xSpread;
  // Mirroring x reverses the direction of travel; at angle 0 the object then starts on the -x
  // side.
  transform()->setPosition(
      {rotateClockwise ? c.x - x : c.x + x, c.y + yOffset, c.z + std::sin(timer) * zSpread});
}

}  // namespace hollow
