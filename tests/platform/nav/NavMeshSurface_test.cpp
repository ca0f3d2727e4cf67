/*
 * Checks that a surface component in the world supplies the bake settings while it exists, and
 * that a refused value leaves the defaults and logs an error.
 */
#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavWorld.h"

namespace hollow {
namespace {

TEST(NavMeshSurfaceTest, ASceneSurfaceSetsTheBakeUntilItGoesAndBadValuesAreRefused) {
  World world(WorldOptions{"nav", "", ""});
  World::Scope scope(&world);
  NavWorld& nav = NavWorld::Of(world);
  Object* o = world.CreateObject("Surface");
  // The object stays inactive while the fields are filled in, so activation sees the final values
  // and not the defaults.
  o->SetActive(false);
  auto* surface = o->AddComponent<NavMeshSurface>();
  surface->agentRadius = 0.3f;
  surface->agentHeight = 1.9f;
  o->SetActive(true);
  EXPECT_FLOAT_EQ(nav.settings().agentRadius, 0.3f);
  EXPECT_FLOAT_EQ(nav.settings().agentHeight, 1.9f);
  world.Destroy(o);
  // The defaults are checked only after a step has followed Destroy.
  world.Step(0);
  EXPECT_FLOAT_EQ(nav.settings().agentRadius, NavMeshSettings{}.agentRadius);

  Object* bad = world.CreateObject("Bad");
  bad->SetActive(false);
  bad->AddComponent<NavMeshSurface>()->cellSize = 0;
  bad->SetActive(true);
  EXPECT_FLOAT_EQ(nav.settings().cellSize, NavMeshSettings{}.cellSize);
  EXPECT_EQ(world.log().entries().back().level, LogLevel::Error);
}

}  // namespace
}  // namespace hollow
