/*
 * Owns a World's current mesh and swaps it as scenes come and go. Bakes from a call or from scene
 * loading meet in BakeFor, which logs the outcome and passes a good mesh to Replace, the one place
 * where the mesh changes.
 */
#include "platform/nav/NavWorld.h"

#include "platform/nav/ColliderGeometry.h"

#include "platform/engine/SceneManager.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshBuilder.h"

namespace hollow {

NavWorld::NavWorld(World& world) : world_(world) {}

NavWorld::~NavWorld() = default;

NavWorld& NavWorld::Of(World& world) {
  if (NavWorld* nav = world.system<NavWorld>()) return *nav;
  return world.AddSystem<NavWorld>(world);
}

bool NavWorld::Bake(const NavGeometry& geometry) {
  return BakeFor(geometry, std::string());
}

bool NavWorld::BakeFor(const NavGeometry& geometry, const std::string& where) {
  NavBakeResult result = NavMeshBuilder::Bake(geometry, settings_, cacheDir_);
  // Logged even when the bake succeeds, since a cache problem does not prevent a mesh.
  if (!result.cacheNote.empty()) world_.log().Warning(where + result.cacheNote);
  if (!result.mesh) {
    world_.log().Error(where + result.error);
    return false;
  }
  Replace(std::move(result.mesh), result.fromCache);
  return true;
}

void NavWorld::Clear() {
  // With no mesh there is nothing to leave, so the generation stays as it is.
  if (mesh_) Replace(nullptr, false);
}

void NavWorld::Replace(std::unique_ptr<NavMesh> mesh, bool fromCache) {
  World::Scope scope(&world_);
  // The agents' corridors name polygons of the old mesh: they let go of it before
  // it goes, and take their places on the new one after.
  std::vector<Ref<NavMeshAgent>> agents;
  for (NavMeshAgent* a : world_.FindObjectsOfType<NavMeshAgent>())
    if (a->isActiveAndEnabled()) agents.emplace_back(a);
  for (auto& a : agents) a->LeaveMesh();
  mesh_ = std::move(mesh);
  fromCache_ = fromCache;
  // Raised before the agents enter, so they already see the new number.
  ++generation_;
  for (auto& a : agents)
    if (a) a->EnterMesh();
}

void NavWorld::OnSceneUnloading() {
  Clear();
}

void NavWorld::OnSceneLoaded() {
  // A set source takes the place of the colliders entirely; the two are not merged.
  NavGeometry geometry = source_ ? source_() : ColliderGeometry::Collect(world_);
  if (geometry.empty()) return;
  BakeFor(geometry, "scene " + world_.scenes().activeSceneName() + ": ");
}

}  // namespace hollow
