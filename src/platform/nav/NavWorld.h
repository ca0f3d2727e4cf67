#pragma once
// The navigation of one World: its current mesh, baked when a scene has loaded from
// the geometry the scene's static colliders describe, or on demand. The World's
// NavMeshAgents walk on it and are placed again whenever it changes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/World.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshSettings.h"

namespace hollow {

class NavWorld : public WorldSystem {
 public:
  static constexpr SystemPhase kPhase = SystemPhase::Navigation;
  using GeometrySource = std::function<NavGeometry()>;

  explicit NavWorld(World& world);
  ~NavWorld() override;

  /// The navigation of `world`, added on first use.
  static NavWorld& Of(World& world);

  /// What OnSceneLoaded bakes from; without one, the scene's static colliders
  /// (ColliderGeometry). Empty geometry leaves the scene without a mesh.
  void SetGeometrySource(GeometrySource source) { source_ = std::move(source); }
  /// Settings of later bakes.
  void SetSettings(const NavMeshSettings& settings) { settings_ = settings; }
  const NavMeshSettings& settings() const { return settings_; }
  /// Folder of cached bakes (made when missing); empty, the default, bakes every time.
  void SetCacheDir(std::filesystem::path dir) { cacheDir_ = std::move(dir); }
  const std::filesystem::path& cacheDir() const { return cacheDir_; }

  /// Bakes `geometry` (through the cache) and makes it the current mesh; the agents
  /// are placed on it. False, logged, with the current mesh kept, when the bake fails.
  bool Bake(const NavGeometry& geometry);
  /// Drops the current mesh; the agents leave it.
  void Clear();

  /// The current mesh; nullptr when there is none. Valid until the next Bake, Clear or
  /// scene change.
  const NavMesh* mesh() const { return mesh_.get(); }
  /// Moves on whenever the current mesh changes.
  uint64_t generation() const { return generation_; }
  /// True when the current mesh was read back from the cache.
  bool meshFromCache() const { return fromCache_; }

  void OnSceneUnloading() override;
  void OnSceneLoaded() override;

 private:
  bool BakeFor(const NavGeometry& geometry, const std::string& where);
  void Replace(std::unique_ptr<NavMesh> mesh, bool fromCache);

  World& world_;
  GeometrySource source_;
  NavMeshSettings settings_;
  std::filesystem::path cacheDir_;
  std::unique_ptr<NavMesh> mesh_;
  uint64_t generation_ = 0;
  bool fromCache_ = false;
};

}  // namespace hollow
