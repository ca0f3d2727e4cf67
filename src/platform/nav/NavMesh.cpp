/*
 * Turns baked tile bytes into a Detour mesh and answers nearest-point and path queries on it.
 * FromTileData copies the bytes, has CheckTile walk the copy, and only then hands it to Detour,
 * which keeps using that memory in place. Queries first reject coordinates that are not finite,
 * then find polygons near the given points and work from those polygon references. A query that
 * finds nothing returns an empty optional or a path still marked Invalid, never an error message.
 */
#include "platform/nav/NavMesh.h"

#include <cmath>

#include "DetourNavMesh.h"
#include "DetourNavMeshQuery.h"

namespace hollow {

namespace {

// Bounds the nodes one path search may open. When they run out, Detour returns the best route
// found so far, which CalculatePath reports as Partial.
constexpr int kQueryNodes = 4096;
constexpr int kSampleBatch = 512;

// Rounds up to a multiple of 4, the padding Detour puts after each tile section: 5 becomes 8, and
// 8 stays 8.
size_t Align4(size_t n) {
  return (n + 3) & ~size_t(3);
}

bool Finite(const float* v, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// The offset must already be known to lie inside the buffer; CheckTile calls this only after the
// section sizes add up to the data size.
template <class T>
const T* At(const uint8_t* base, size_t offset) {
  return reinterpret_cast<const T*>(base + offset);
}

// Detour trusts the counts in a tile's header and follows every index it finds, so
// data read back from disk is walked through here before Detour sees it. The order
// of the sections is the one Detour lays a tile out in.
std::string CheckTile(std::span<const uint8_t> data) {
  // The header may only be read once the data is known to be long enough and aligned for it.
  if (data.size() < sizeof(dtMeshHeader))
    return "it is " + std::to_string(data.size()) + " bytes, shorter than a tile header";
  if (reinterpret_cast<uintptr_t>(data.data()) % alignof(dtMeshHeader) != 0)
    return "it is not aligned in memory";
  const auto* h = reinterpret_cast<const dtMeshHeader*>(data.data());
  if (h->magic != DT_NAVMESH_MAGIC) return "its tile magic is wrong";
  if (h->version != DT_NAVMESH_VERSION)
    return "its tile version is " + std::to_string(h->version) + ", expected " +
           std::to_string(DT_NAVMESH_VERSION);
  // Bounding each count, and refusing negative ones, keeps the size sums below from wrapping round
  // and matching the data size by accident.
  constexpr int kMaxCount = 1 << 22;
  const int counts[] = {h->polyCount,       h->vertCount,      h->maxLinkCount, h->detailMeshCount,
                        h->detailVertCount, h->detailTriCount, h->bvNodeCount,  h->offMeshConCount};
  for (int c : counts)
    if (c < 0 || c > kMaxCount) return "its header holds a count of " + std::to_string(c);
  if (h->polyCount < 1 || h->vertCount < 3) return "it has no polygons";
  // The builder never makes off-mesh links: every polygon is ground with its detail.
  if (h->offMeshConCount != 0 || h->offMeshBase != h->polyCount ||
      h->detailMeshCount != h->polyCount)
    return "its header does not describe a ground mesh";
  if (!Finite(h->bmin, 3) || !Finite(h->bmax, 3) || !std::isfinite(h->bvQuantFactor) ||
      h->bmin[0] > h->bmax[0] || h->bmin[1] > h->bmax[1] || h->bmin[2] > h->bmax[2])
    return "its bounds are broken";

  // Adds up the sections in order, noting where those inspected later begin. The links and
  // off-mesh connections only take up space here. The total must equal the data size exactly, so a
  // count that is too large or too small is caught before any section is read.
  size_t off = Align4(sizeof(dtMeshHeader));
  const size_t verts = off;
  off += Align4(sizeof(float) * 3 * h->vertCount);
  const size_t polys = off;
  off += Align4(sizeof(dtPoly) * h->polyCount);
  off += Align4(sizeof(dtLink) * h->maxLinkCount);
  const size_t details = off;
  off += Align4(sizeof(dtPolyDetail) * h->detailMeshCount);
  const size_t detailVerts = off;
  off += Align4(sizeof(float) * 3 * h->detailVertCount);
  const size_t detailTris = off;
  off += Align4(4 * static_cast<size_t>(h->detailTriCount));
  const size_t bvNodes = off;
  off += Align4(sizeof(dtBVNode) * h->bvNodeCount);
  off += Align4(sizeof(dtOffMeshConnection) * h->offMeshConCount);
  if (off != data.size())
    return "its header describes " + std::to_string(off) + " bytes, it has " +
           std::to_string(data.size());

  const uint8_t* base = data.data();
  if (!Finite(At<float>(base, verts), 3 * static_cast<size_t>(h->vertCount)) ||
      !Finite(At<float>(base, detailVerts), 3 * static_cast<size_t>(h->detailVertCount)))
    return "it holds a vertex that is not a finite point";
  const auto* poly = At<dtPoly>(base, polys);
  const auto* detail = At<dtPolyDetail>(base, details);
  const uint8_t* tris = base + detailTris;
  for (int i = 0; i < h->polyCount; ++i) {
    const dtPoly& p = poly[i];
    const std::string which = "polygon " + std::to_string(i);
    if (p.getType() != DT_POLYTYPE_GROUND) return which + " is not ground";
    if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON)
      return which + " has " + std::to_string(p.vertCount) + " corners";
    for (int k = 0; k < p.vertCount; ++k) {
      if (p.verts[k] >= h->vertCount) return which + " names a vertex past the end";
      // An inner neighbour is stored as its polygon index plus one, with 0 for no neighbour. With
      // 5 polygons, 5 therefore names the last one and is valid, while 6 is not. Edges flagged
      // DT_EXT_LINK hold a tile side instead of an index.
      unsigned short n = p.neis[k];
      if (n != 0 && !(n & DT_EXT_LINK) && n > h->polyCount)
        return which + " names a neighbour past the end";
    }
    const dtPolyDetail& d = detail[i];
    // The sums are made in 64 bits because a large base plus a count could wrap round in 32 bits
    // and look small.
    if (static_cast<uint64_t>(d.vertBase) + d.vertCount >
            static_cast<uint64_t>(h->detailVertCount) ||
        static_cast<uint64_t>(d.triBase) + d.triCount > static_cast<uint64_t>(h->detailTriCount))
      return which + " has its surface detail past the end";
    // Each detail triangle takes four bytes, three corners and a flag byte. Corner numbers run
    // through the polygon's own corners first and then its detail vertices: with 4 corners and 2
    // detail vertices, 0 to 5 are valid and 6 is refused.
    for (unsigned t = 0; t < d.triCount; ++t)
      for (int k = 0; k < 3; ++k)
        if (tris[(d.triBase + t) * 4 + k] >= p.vertCount + d.vertCount)
          return which + " has a surface triangle with a corner past the end";
  }
  const auto* node = At<dtBVNode>(base, bvNodes);
  for (int i = 0; i < h->bvNodeCount; ++i) {
    if (node[i].i >= h->polyCount) return "its search tree names a polygon past the end";
    // An inner node holds minus the number of nodes to skip past its subtree; the
    // query jumps by it without looking.
    if (node[i].i < 0 && -static_cast<int64_t>(node[i].i) > h->bvNodeCount - i)
      return "its search tree skips past its end at node " + std::to_string(i);
  }
  return {};
}

}  // namespace

const char* NavPathStatusName(NavPathStatus status) {
  switch (status) {
    case NavPathStatus::Complete:
      return "complete";
    case NavPathStatus::Partial:
      return "partial";
    case NavPathStatus::Invalid:
      return "invalid";
  }
  return "?";
}

float NavPath::Length() const {
  float length = 0;
  for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
  return length;
}

// The deleters are Detour's own free functions, matching the dtAlloc calls in FromTileData.
NavMesh::NavMesh() : mesh_(nullptr, dtFreeNavMesh), query_(nullptr, dtFreeNavMeshQuery) {}

// Defined here because destroying filter_ needs the full dtQueryFilter type, which the header only
// declares.
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::FromTileData(std::span<const uint8_t> data,
                                               const NavMeshSettings& settings,
                                               std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = "navigation mesh data: " + why;
    return std::unique_ptr<NavMesh>();
  };
  // A copy of our own, aligned for Detour whatever the caller's buffer is.
  std::unique_ptr<NavMesh> nav(new NavMesh());
  nav->settings_ = settings;
  nav->tile_.assign(data.begin(), data.end());
  // The copy is checked rather than the caller's buffer, so what was checked is exactly what
  // Detour gets.
  if (std::string why = CheckTile(nav->tile_); !why.empty()) return fail(why);

  nav->mesh_.reset(dtAllocNavMesh());
  nav->query_.reset(dtAllocNavMeshQuery());
  if (!nav->mesh_ || !nav->query_) return fail("out of memory");
  // Flags of 0 leave the memory ours: Detour does not free the tile data. Members are destroyed in
  // reverse order, so tile_ goes after mesh_ and query_.
  dtStatus status = nav->mesh_->init(nav->tile_.data(), static_cast<int>(nav->tile_.size()), 0);
  if (dtStatusFailed(status))
    return fail("Detour refused it (status " + std::to_string(status & DT_STATUS_DETAIL_MASK) +
                ")");
  status = nav->query_->init(nav->mesh_.get(), kQueryNodes);
  if (dtStatusFailed(status)) return fail("its query could not be set up");
  nav->filter_ = std::make_unique<dtQueryFilter>();
  return nav;
}

// A radius of 0.5 and a height of 2 give {2, 2, 2}: a point finds polygons up to 2 metres away
// along each axis.
Vec3 NavMesh::searchExtents() const {
  float across = 4 * settings_.agentRadius;
  return {across, settings_.agentHeight, across};
}

int NavMesh::polygonCount() const {
  // The pointer to const selects Detour's public getTile; the non-const overload is private.
  const dtNavMesh* mesh = mesh_.get();
  const dtMeshTile* tile = mesh->getTile(0);
  return tile && tile->header ? tile->header->polyCount : 0;
}

std::optional<Vec3> NavMesh::SamplePosition(Vec3 point, float maxDistance) const {
  // Written as a negation so that a NaN distance is refused too.
  if (!(maxDistance >= 0) || !Finite(&point.x, 3)) return std::nullopt;
  Vec3 extents(maxDistance);
  dtPolyRef polys[kSampleBatch];
  int count = 0;
  query_->queryPolygons(&point.x, &extents.x, filter_.get(), polys, &count, kSampleBatch);
  // The polygons come from a box, whose corners reach farther than maxDistance: for 2 metres,
  // about 3.46. Starting best at maxDistance cuts this back to a sphere, and a point at exactly
  // that distance still counts.
  float best = maxDistance;
  std::optional<Vec3> nearest;
  for (int i = 0; i < count; ++i) {
    Vec3 closest;
    if (dtStatusFailed(query_->closestPointOnPoly(polys[i], &point.x, &closest.x, nullptr)))
      continue;
    float d = glm::distance(point, closest);
    if (d <= best) {
      best = d;
      nearest = closest;
    }
  }
  return nearest;
}

NavPath NavMesh::CalculatePath(Vec3 from, Vec3 to) const {
  NavPath path;
  if (!Finite(&from.x, 3) || !Finite(&to.x, 3)) return path;
  const Vec3 extents = searchExtents();
  dtPolyRef startRef = 0, endRef = 0;
  Vec3 start, goal;
  query_->findNearestPoly(&from.x, &extents.x, filter_.get(), &startRef, &start.x);
  query_->findNearestPoly(&to.x, &extents.x, filter_.get(), &endRef, &goal.x);
  // A reference of 0 means no polygon lay within the extents, in which case start or goal holds
  // nothing usable.
  if (!startRef || !endRef) return path;

  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int count = 0;
  dtStatus status = query_->findPath(startRef, endRef, &start.x, &goal.x, filter_.get(),
                                     polys.data(), &count, kMaxPathPolys);
  if (dtStatusFailed(status) || count == 0) return path;
  // If the goal's polygon is out of reach, or the route does not fit the buffer, the list ends at
  // another polygon. The goal is then pulled onto that last polygon, so the corners end on the
  // mesh that was actually reached.
  bool partial = polys[count - 1] != endRef;
  if (partial) query_->closestPointOnPoly(polys[count - 1], &goal.x, &goal.x, nullptr);

  // Turns happen only at edges between consecutive polygons. A route over 3 polygons has at most 2
  // turns plus its two ends, which fits the 5 slots.
  std::vector<float> corners(3 * (count + 2));
  int cornerCount = 0;
  status = query_->findStraightPath(&start.x, &goal.x, polys.data(), count, corners.data(), nullptr,
                                    nullptr, &cornerCount, count + 2);
  if (dtStatusFailed(status) || cornerCount == 0) return path;
  // Set only now, so every earlier return leaves the path Invalid and without corners.
  path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  path.corners.reserve(cornerCount);
  for (int i = 0; i < cornerCount; ++i)
    path.corners.emplace_back(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
  return path;
}

}  // namespace hollow
