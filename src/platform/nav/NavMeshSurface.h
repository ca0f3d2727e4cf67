#pragma once
// A scene's own bake settings: while a scene holds one, its navigation mesh is baked
// for these (on loading, and by later bakes of the scene's NavWorld); when it goes,
// the defaults come back. One per scene; a second one overrides the first.

#include "platform/engine/Behaviour.h"
#include "platform/nav/NavMeshSettings.h"

namespace hollow {

class NavMeshSurface : public Behaviour {
  HOLLOW_COMPONENT(NavMeshSurface, Behaviour)

 public:
  float agentRadius = 0.5f;  // m
  float agentHeight = 2.0f;  // m
  float maxClimb = 0.4f;     // m
  float maxSlope = 45.0f;    // degrees
  float cellSize = 0.2f;     // m
  float cellHeight = 0.1f;   // m

  /// The defaults with this surface's fields.
  NavMeshSettings settings() const;

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace hollow
