#pragma once
// A baked navigation mesh and the queries on it: the nearest walkable point and
// paths between points. Built by NavMeshBuilder; the World's current one is held
// by NavWorld. Queries share scratch memory: use a mesh from one thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/nav/NavMeshSettings.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace hollow {

enum class NavPathStatus {
  Complete,  // ends at the goal
  Partial,   // the goal cannot be reached; ends at the reachable point nearest to it
  Invalid,   // no path: start or goal is not near the mesh
};

/// "complete", "partial" or "invalid".
const char* NavPathStatusName(NavPathStatus status);

struct NavPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<Vec3> corners;  // start, each turn, end; empty when invalid

  /// Metres along the corners.
  float Length() const;
};

class NavMesh {
 public:
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  /// A mesh from the tile data NavMeshBuilder made with `settings`. The data is
  /// checked through before use; nullptr, with `error` naming the fault, when it does
  /// not hold up. The data is copied.
  static std::unique_ptr<NavMesh> FromTileData(std::span<const uint8_t> data,
                                               const NavMeshSettings& settings, std::string* error);

  /// The walkable point nearest to `point`, no farther than `maxDistance` metres
  /// (looked for among the first 512 polygons within that reach); none when there is
  /// no such point.
  std::optional<Vec3> SamplePosition(Vec3 point, float maxDistance) const;
  /// A path over the mesh. Each end snaps to the mesh within searchExtents().
  NavPath CalculatePath(Vec3 from, Vec3 to) const;

  const NavMeshSettings& settings() const { return settings_; }
  /// Half size of the box (metres) in which a point finds its place on the mesh:
  /// twice the agent's diameter across, the agent's height up and down.
  Vec3 searchExtents() const;
  int polygonCount() const;

  /// For the agents' path following; valid as long as the mesh.
  dtNavMeshQuery* query() const { return query_.get(); }
  const dtQueryFilter* filter() const { return filter_.get(); }

  /// Most polygons one path crosses; longer routes come back partial.
  static constexpr int kMaxPathPolys = 1024;

 private:
  NavMesh();

  NavMeshSettings settings_;
  std::vector<uint8_t> tile_;  // Detour writes its links into it; outlives mesh_
  std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh_;
  std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_;
  std::unique_ptr<dtQueryFilter> filter_;
};

}  // namespace hollow
