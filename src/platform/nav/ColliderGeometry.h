#pragma once
// The walkable and blocking geometry of a scene, read off its static colliders: the
// enabled, solid box and mesh colliders of active objects that no rigid body moves.
// Doors and other moving parts carry rigid bodies (or are triggers) and stay out.

#include "platform/engine/World.h"
#include "platform/nav/NavGeometry.h"

namespace hollow {

class ColliderGeometry {
 public:
  /// World-space triangles of every static collider of `world`.
  static NavGeometry Collect(World& world);
};

}  // namespace hollow
