/*
 * Hands a scene's bake settings to its NavWorld when the component awakes and puts the defaults
 * back when it is destroyed. It bakes nothing itself.
 */
#include "platform/nav/NavMeshSurface.h"

#include "platform/engine/Log.h"
#include "platform/nav/NavWorld.h"

namespace hollow {

HOLLOW_TYPE(NavMeshSurface) {
  t.Field("agentRadius", &NavMeshSurface::agentRadius)
      .Field("agentHeight", &NavMeshSurface::agentHeight)
      .Field("maxClimb", &NavMeshSurface::maxClimb)
      .Field("maxSlope", &NavMeshSurface::maxSlope)
      .Field("cellSize", &NavMeshSurface::cellSize)
      .Field("cellHeight", &NavMeshSurface::cellHeight);
}

NavMeshSettings NavMeshSurface::settings() const {
  // Settings without a field here, such as the region areas, keep their defaults.
  NavMeshSettings s;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  s.maxClimb = maxClimb;
  s.maxSlope = maxSlope;
  s.cellSize = cellSize;
  s.cellHeight = cellHeight;
  return s;
}

void NavMeshSurface::Awake() {
  NavMeshSettings s = settings();
  // Refused values are not passed on, since each later bake would fail on them.
  if (std::string bad = s.Check(); !bad.empty()) {
    log().Error(describe() + ": " + bad + "; the default bake settings stay");
    return;
  }
  NavWorld::Of(*world()).SetSettings(s);
}

void NavMeshSurface::OnDestroy() {
  NavWorld::Of(*world()).SetSettings(NavMeshSettings{});
}

}  // namespace hollow
