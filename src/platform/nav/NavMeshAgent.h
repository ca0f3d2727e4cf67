#pragma once
// A walker on the World's navigation mesh. Given a destination it gets a path
// (computed in its next frame update; pathPending until then), then each frame
// steers along it: accelerates to `speed`, turns its facing at `angularSpeed`,
// slows down before the end when `autoBraking`, and halts `stoppingDistance` short
// of it. It moves its transform over the mesh surface. Distances are metres.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/nav/NavMesh.h"

class dtPathCorridor;

namespace hollow {

class NavWorld;

class NavMeshAgent : public Behaviour {
  HOLLOW_COMPONENT(NavMeshAgent, Behaviour)

 public:
  NavMeshAgent();
  ~NavMeshAgent() override;

  float speed = 3.5f;          // m/s; top speed along the path
  float angularSpeed = 120;    // degrees/s; how fast the facing turns toward the motion
  float acceleration = 8;      // m/s²; speeding up and turning
  float stoppingDistance = 0;  // m; the agent halts this far before the end of its path
  bool autoBraking = true;     // slow down so as to halt at the end rather than run into it
  bool updatePosition = true;  // the transform follows the agent's position
  bool updateRotation = true;  // the transform turns toward the agent's motion
  bool isStopped = false;      // brakes to a halt and stays; the path is kept

  /// Asks for a path to the mesh point near `target`; it is computed in the agent's
  /// next update, pathPending until then, and the current path is followed meanwhile.
  /// False (nothing changes) when the agent is not on a mesh or no walkable point
  /// lies near `target`.
  bool SetDestination(Vec3 target);
  /// The point last given to a successful SetDestination; zero before any.
  Vec3 destination() const { return destination_; }
  bool pathPending() const { return pending_; }
  /// True while a path is being followed; false once the agent has arrived.
  bool hasPath() const { return hasPath_; }
  /// Of the last path computed; Invalid before any.
  NavPathStatus pathStatus() const { return status_; }
  /// Metres left along the path (measured across the ground); after arriving, what
  /// was left to the end; infinity when no path is known.
  float remainingDistance() const { return remaining_; }
  /// The next corner of the path the agent heads for; its position without a path.
  Vec3 steeringTarget() const { return steeringTarget_; }
  /// The path's corners from the agent's position to the end; empty without a path.
  std::vector<Vec3> pathCorners() const;
  /// Drops the path; the agent brakes where it is.
  void ResetPath();

  /// m/s, the agent's current motion.
  Vec3 velocity() const { return velocity_; }
  /// Makes the agent move this way in its next update (it steers on from there).
  void setVelocity(Vec3 velocity);

  /// Moves the agent at once to the mesh point near `position`, at rest and without
  /// a path; false (nothing changes) when the World has no mesh point near it.
  bool Warp(Vec3 position);
  /// True when the agent stands on the World's current mesh.
  bool isOnNavMesh() const;
  /// Where the agent is on the mesh; the transform's position when `updatePosition`.
  Vec3 nextPosition() const { return position_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  friend class NavWorld;
  /// Let go of the mesh about to go away; a destination is kept to be asked again.
  void LeaveMesh();
  /// Take a place on the World's current mesh, if there is one near.
  bool EnterMesh();

  NavWorld* Nav() const;
  const NavMesh* Mesh() const;
  bool PlaceAt(const NavMesh& mesh, Vec3 point);
  void ComputePath(const NavMesh& mesh);
  void Move(const NavMesh& mesh, Vec3 step);
  void Steer(const NavMesh& mesh, float dt);
  void RefreshCorners(const NavMesh& mesh);
  void Arrive();
  void ClearPath();
  void WarnOffMesh(const char* what);

  std::unique_ptr<dtPathCorridor> corridor_;
  uint64_t meshGeneration_ = 0;
  bool placed_ = false;
  bool warnedOffMesh_ = false;
  bool wantsPath_ = false;  // a destination to reach, to be asked again on a new mesh
  bool pending_ = false;
  bool hasPath_ = false;
  bool lastLeg_ = false;  // the steering target is the end of the path
  bool velocityWritten_ = false;
  NavPathStatus status_ = NavPathStatus::Invalid;
  Vec3 destination_{0};
  Vec3 position_{0};
  Vec3 velocity_{0};
  Vec3 steeringTarget_{0};
  Vec3 lastWritten_{0};  // the transform position the agent last wrote
  float remaining_ = std::numeric_limits<float>::infinity();
};

}  // namespace hollow
