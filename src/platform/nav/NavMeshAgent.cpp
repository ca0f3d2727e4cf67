/*
 * Walks an agent over the World's navigation mesh with a Detour path corridor that holds its
 * polygon, position and remaining route. PlaceAt puts the agent on the mesh and records the mesh
 * generation, without which Mesh() treats it as unplaced. SetDestination only notes a wish; Update
 * then regains a place if needed, takes over outside moves of the transform, computes a pending
 * path and steers. Steering refreshes the corners, picks a velocity, moves through the corridor
 * and turns the transform. wantsPath_ outlives a change of mesh, while hasPath_ belongs to the
 * current corridor.
 */
#include "platform/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "DetourNavMesh.h"
#include "DetourNavMeshQuery.h"
#include "DetourPathCorridor.h"
#include "platform/engine/World.h"
#include "platform/nav/NavWorld.h"

namespace hollow {

// Registers settings and operations by name; the running state, such as path, velocity and
// position, is not among them.
HOLLOW_TYPE(NavMeshAgent) {
  t.Field("speed", &NavMeshAgent::speed)
      .Field("angularSpeed", &NavMeshAgent::angularSpeed)
      .Field("acceleration", &NavMeshAgent::acceleration)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .Field("autoBraking", &NavMeshAgent::autoBraking)
      .Field("updatePosition", &NavMeshAgent::updatePosition)
      .Field("updateRotation", &NavMeshAgent::updateRotation);
  t.Operation("SetDestination", &NavMeshAgent::SetDestination)
      .Operation("Warp", &NavMeshAgent::Warp)
      .Operation("ResetPath", &NavMeshAgent::ResetPath);
}

namespace {

// Corners looked up at a time; what lies beyond them is treated as one straight line to the end.
constexpr int kMaxCorners = 16;
constexpr float kArrived = 1e-3f;      // m left to the stopping point that counts as there
constexpr float kOutsideMove = 1e-3f;  // m the transform may drift before it counts as moved
constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vec3 Flat(Vec3 v) {
  return {v.x, 0, v.z};
}

float FlatDistance(Vec3 a, Vec3 b) {
  return glm::length(Flat(b - a));
}

}  // namespace

NavMeshAgent::NavMeshAgent() : corridor_(std::make_unique<dtPathCorridor>()) {
  corridor_->init(NavMesh::kMaxPathPolys);
}

NavMeshAgent::~NavMeshAgent() = default;

NavWorld* NavMeshAgent::Nav() const {
  return world() ? world()->system<NavWorld>() : nullptr;
}

const NavMesh* NavMeshAgent::Mesh() const {
  // The corridor holds polygon references that mean something only on the mesh they came from, so
  // an agent placed on an earlier generation counts as off the mesh.
  if (!placed_) return nullptr;
  NavWorld* nav = Nav();
  if (!nav || !nav->mesh() || nav->generation() != meshGeneration_) return nullptr;
  return nav->mesh();
}

bool NavMeshAgent::isOnNavMesh() const {
  return Mesh() != nullptr;
}

void NavMeshAgent::WarnOffMesh(const char* what) {
  // Update retries every frame, so the warning is given once and armed again by the next
  // successful PlaceAt.
  if (warnedOffMesh_) return;
  warnedOffMesh_ = true;
  Vec3 p = transform()->position();
  log().Warning(std::string(what) + ": " + describe() + " is not on a navigation mesh (at " +
                Value(p).describe() + ")");
}

// Snaps the point to the mesh and starts a corridor of one polygon there. A failure changes
// nothing, which Warp relies on. On success the old route is gone from the corridor, so the caller
// must clear the path or mark it pending. The mesh must be the World's current one, as its
// generation is recorded here.
bool NavMeshAgent::PlaceAt(const NavMesh& mesh, Vec3 point) {
  if (!Finite(point)) return false;
  Vec3 extents = mesh.searchExtents();
  dtPolyRef ref = 0;
  Vec3 nearest;
  mesh.query()->findNearestPoly(&point.x, &extents.x, mesh.filter(), &ref, &nearest.x);
  if (!ref) return false;
  corridor_->reset(ref, &nearest.x);
  position_ = nearest;
  placed_ = true;
  warnedOffMesh_ = false;
  meshGeneration_ = Nav()->generation();
  steeringTarget_ = position_;
  if (updatePosition) transform()->setPosition(position_);
  // Read back from the transform instead of copied from position_, so that Update compares like
  // with like and does not take a small difference from setting it for an outside move.
  lastWritten_ = transform()->position();
  return true;
}

bool NavMeshAgent::EnterMesh() {
  NavWorld* nav = Nav();
  if (!nav || !nav->mesh()) return false;
  if (!PlaceAt(*nav->mesh(), transform()->position())) {
    // Cleared before ClearPath, which would otherwise reset the corridor from its first polygon.
    placed_ = false;
    if (wantsPath_) ClearPath();
    WarnOffMesh("NavMeshAgent");
    return false;
  }
  // A destination kept through LeaveMesh gets a fresh path on the new mesh.
  if (wantsPath_) pending_ = true;
  return true;
}

void NavMeshAgent::LeaveMesh() {
  placed_ = false;
  hasPath_ = false;
  lastLeg_ = false;
  remaining_ = kInfinity;
  // Polygon 0 is Detour's null reference, so nothing from the old mesh stays in the corridor.
  corridor_->reset(0, &position_.x);
}

void NavMeshAgent::OnEnable() {
  EnterMesh();
}

void NavMeshAgent::OnDisable() {
  // LeaveMesh comes first, so ClearPath finds the agent unplaced and leaves the emptied corridor
  // alone. Unlike LeaveMesh alone, this also forgets the destination.
  LeaveMesh();
  ClearPath();
  velocity_ = Vec3(0);
  velocityWritten_ = false;
}

// Leaves velocity_ as it is, so Steer brakes the agent instead of stopping it dead, and leaves
// status_ so the result of the last computation can still be read.
void NavMeshAgent::ClearPath() {
  wantsPath_ = false;
  pending_ = false;
  hasPath_ = false;
  lastLeg_ = false;
  remaining_ = kInfinity;
  steeringTarget_ = position_;
  if (placed_) corridor_->reset(corridor_->getFirstPoly(), &position_.x);
}

bool NavMeshAgent::SetDestination(Vec3 target) {
  if (!Finite(target)) {
    log().Error("SetDestination: " + describe() + " was given " + Value(target).describe() +
                ", which is not a point");
    return false;
  }
  if (!isActiveAndEnabled()) {
    log().Warning("SetDestination: " + describe() + " is not active");
    return false;
  }
  const NavMesh* mesh = Mesh();
  // A mesh may have appeared since the last update, so a place is tried for at once.
  if (!mesh && EnterMesh()) mesh = Mesh();
  if (!mesh) {
    WarnOffMesh("SetDestination");
    return false;
  }
  Vec3 extents = mesh->searchExtents();
  dtPolyRef ref = 0;
  Vec3 nearest;
  mesh->query()->findNearestPoly(&target.x, &extents.x, mesh->filter(), &ref, &nearest.x);
  if (!ref) return false;
  // The raw target is kept, not the snapped point, because ComputePath snaps it again on whatever
  // mesh is current by then.
  destination_ = target;
  wantsPath_ = true;
  pending_ = true;
  // Without this, the small distance left over from an earlier arrival would look like having
  // reached the new target.
  if (!hasPath_) remaining_ = kInfinity;
  return true;
}

void NavMeshAgent::ResetPath() {
  ClearPath();
}

void NavMeshAgent::setVelocity(Vec3 velocity) {
  if (!Finite(velocity)) {
    log().Error("velocity: " + describe() + " was given " + Value(velocity).describe());
    return;
  }
  velocity_ = velocity;
  // Makes the next Steer use this velocity unchanged, once; after that, normal steering resumes
  // from it.
  velocityWritten_ = true;
}

bool NavMeshAgent::Warp(Vec3 position) {
  NavWorld* nav = Nav();
  if (!nav || !nav->mesh() || !isActiveAndEnabled()) return false;
  // Placing comes before clearing, so a failed Warp keeps the current path and ClearPath works
  // from the new position.
  if (!PlaceAt(*nav->mesh(), position)) return false;
  ClearPath();
  velocity_ = Vec3(0);
  velocityWritten_ = false;
  return true;
}

std::vector<Vec3> NavMeshAgent::pathCorners() const {
  std::vector<Vec3> out;
  const NavMesh* mesh = Mesh();
  if (!mesh || !hasPath_) return out;
  float verts[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef refs[kMaxCorners];
  int n = corridor_->findCorners(verts, flags, refs, kMaxCorners, mesh->query(), mesh->filter());
  out.push_back(position_);
  for (int i = 0; i < n; ++i) out.emplace_back(verts[3 * i], verts[3 * i + 1], verts[3 * i + 2]);
  // If the lookup stopped short of the end, the corridor's target is added so the list still
  // finishes there.
  if (n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END)) {
    const float* t = corridor_->getTarget();
    out.emplace_back(t[0], t[1], t[2]);
  }
  return out;
}

void NavMeshAgent::ComputePath(const NavMesh& mesh) {
  pending_ = false;
  Vec3 extents = mesh.searchExtents();
  dtPolyRef endRef = 0;
  Vec3 goal;
  mesh.query()->findNearestPoly(&destination_.x, &extents.x, mesh.filter(), &endRef, &goal.x);
  std::vector<dtPolyRef> polys(NavMesh::kMaxPathPolys);
  int count = 0;
  // The destination was near the mesh when asked for, but the mesh may have changed since, so
  // finding no polygon is handled like a failed search.
  if (endRef) {
    dtStatus st =
        mesh.query()->findPath(corridor_->getFirstPoly(), endRef, &position_.x, &goal.x,
                               mesh.filter(), polys.data(), &count, NavMesh::kMaxPathPolys);
    if (dtStatusFailed(st)) count = 0;
  }
  if (count == 0) {
    status_ = NavPathStatus::Invalid;
    ClearPath();
    return;
  }
  bool partial = polys[count - 1] != endRef;
  // The corridor's target must lie on its last polygon, so a partial route ends at that polygon's
  // point nearest to the goal.
  if (partial) mesh.query()->closestPointOnPoly(polys[count - 1], &goal.x, &goal.x, nullptr);
  corridor_->setCorridor(&goal.x, polys.data(), count);
  status_ = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  hasPath_ = true;
  // Fills in remaining_ and the steering target at once, before Steer runs.
  RefreshCorners(mesh);
}

void NavMeshAgent::RefreshCorners(const NavMesh& mesh) {
  float verts[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef refs[kMaxCorners];
  int n = corridor_->findCorners(verts, flags, refs, kMaxCorners, mesh.query(), mesh.filter());
  const float* t = corridor_->getTarget();
  Vec3 end(t[0], t[1], t[2]);
  // Detour drops corners the agent is practically standing on, so none left means the end is all
  // that remains.
  if (n == 0) {
    steeringTarget_ = end;
    remaining_ = FlatDistance(position_, end);
    lastLeg_ = true;
    return;
  }
  Vec3 prev = position_;
  float length = 0;
  // Sums the legs over the ground: from (0, 0) by a corner at (3, 4) to an end at (3, 10) gives 5
  // + 6 = 11. Height differences do not count.
  for (int i = 0; i < n; ++i) {
    Vec3 c(verts[3 * i], verts[3 * i + 1], verts[3 * i + 2]);
    length += FlatDistance(prev, c);
    prev = c;
  }
  bool reachesEnd = flags[n - 1] & DT_STRAIGHTPATH_END;
  if (!reachesEnd) length += FlatDistance(prev, end);
  steeringTarget_ = Vec3(verts[0], verts[1], verts[2]);
  remaining_ = length;
  lastLeg_ = n == 1 && reachesEnd;
}

// Keeps remaining_ and the corridor, so callers can still read how far from the end the agent
// halted.
void NavMeshAgent::Arrive() {
  hasPath_ = false;
  wantsPath_ = false;
  lastLeg_ = false;
  velocity_ = Vec3(0);
}

void NavMeshAgent::Move(const NavMesh& mesh, Vec3 step) {
  if (glm::length(Flat(step)) < 1e-7f) return;
  Vec3 goal = position_ + step;
  // The corridor slides the move along the surface and stops it at the mesh's edges, so the
  // position read back can differ from the goal and carries the surface's height.
  if (!corridor_->movePosition(&goal.x, mesh.query(), mesh.filter())) return;
  const float* p = corridor_->getPos();
  position_ = Vec3(p[0], p[1], p[2]);
  if (updatePosition) {
    transform()->setPosition(position_);
    lastWritten_ = transform()->position();
  }
}

void NavMeshAgent::Steer(const NavMesh& mesh, float dt) {
  if (velocityWritten_) {
    velocityWritten_ = false;
    Move(mesh, velocity_ * dt);
    if (hasPath_) RefreshCorners(mesh);
  } else {
    float want = 0;
    float toStop = kInfinity;
    Vec3 desired(0);
    if (hasPath_) {
      RefreshCorners(mesh);
      // Without a path toStop stays infinite, so the tests below cannot trigger an arrival.
      toStop = remaining_ - std::max(0.0f, stoppingDistance);
      if (toStop <= kArrived) {
        Arrive();
      } else if (!isStopped) {
        want = std::max(0.0f, speed);
        if (autoBraking)
          want = std::min(want, std::sqrt(2 * std::max(acceleration, 0.0f) * toStop));
        desired = math::Normalized(Flat(steeringTarget_ - position_)) * want;
      }
    }
    velocity_ = math::MoveTowards(Flat(velocity_), desired, std::max(0.0f, acceleration) * dt);
    // The change in velocity is limited per frame and may lag behind the falling braking speed;
    // this cuts the excess so the agent does not overshoot.
    if (hasPath_ && !isStopped && autoBraking && glm::length(velocity_) > want)
      velocity_ = math::Normalized(velocity_) * want;
    Vec3 step = velocity_ * dt;
    bool arriving = false;
    // With 0.04 m to go and a step of 0.07 m, the step is cut to 0.04. This holds only on the last
    // leg, where the steering target is the end itself.
    if (hasPath_ && lastLeg_ && glm::length(step) >= toStop) {
      // The last step lands on the stopping point instead of running past it.
      step = math::Normalized(Flat(steeringTarget_ - position_)) * toStop;
      arriving = true;
    }
    Move(mesh, step);
    // Measured after the move and before Arrive, so remaining_ holds the distance actually left.
    if (hasPath_) RefreshCorners(mesh);
    if (arriving) Arrive();
  }
  Vec3 heading = Flat(velocity_);
  // Too slow a motion gives no dependable direction, so the facing is kept, also in the frame of
  // arrival. At 120 degrees per second, a frame of 0.02 s turns at most 2.4 degrees.
  if (updateRotation && glm::length(heading) > 1e-3f) {
    Quat target = math::LookRotation(heading);
    transform()->setRotation(
        math::RotateTowards(transform()->rotation(), target, std::max(0.0f, angularSpeed) * dt));
  }
}

void NavMeshAgent::Update() {
  const NavMesh* mesh = Mesh();
  if (!mesh) {
    // Not placed yet, or the mesh was not near: try again as long as there is one.
    if (!EnterMesh()) return;
    mesh = Mesh();
  }
  if (updatePosition) {
    Vec3 now = transform()->position();
    if (glm::distance(now, lastWritten_) > kOutsideMove) {
      // Moved by someone else: carry on from there.
      bool wanted = wantsPath_;
      if (!PlaceAt(*mesh, now)) {
        LeaveMesh();
        ClearPath();
        WarnOffMesh("NavMeshAgent");
        return;
      }
      // PlaceAt has emptied the route, so it is computed again from the new spot in this same
      // update.
      if (wanted) pending_ = true;
    }
  } else {
    // Follows the transform while others drive it, so switching updatePosition on again does not
    // by itself look like an outside move.
    lastWritten_ = transform()->position();
  }
  if (pending_) ComputePath(*mesh);
  Steer(*mesh, time().deltaTime);
}

}  // namespace hollow
