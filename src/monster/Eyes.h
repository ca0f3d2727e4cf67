#pragma once
// The chaser's vision cone. Every frame it casts a fan of rays along its object's
// forward and right directions, rebuilds the cone's flat mesh from where they stop,
// and starts the chaser's chase when a ray's first hit is the player. The renderer
// draws named meshes only, so the cone is shown as a fan of thin strips along a
// share of its rays, each as long as its ray. In a World nobody draws, only the rays
// that pass near a player within reach are cast, and no mesh is made.

#include <cstdint>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/render/Mesh.h"

namespace hollow {

class EnemyAI;

class Eyes : public Behaviour {
  HOLLOW_COMPONENT(Eyes, Behaviour)

 public:
  static constexpr int kDrawnStrips = 24;  ///< strips that show the cone

  Ref<EnemyAI> AI;
  Color VisionConeMaterial{1, 0.9f, 0.6f, 0.25f};  ///< colour of the drawn cone
  float VisionRange = 8;
  float VisionAngle = 90;  ///< degrees in the scene; radians once started
  int32_t VisionObstructingLayer = 1;
  int32_t VisionConeResolution = 120;  ///< rays; at least 2
  Mesh VisionConeMesh;                 ///< vertex 0 the origin, then one per ray

  /// Casts the rays, starts a chase on the player and rebuilds the mesh.
  void DrawVisionCone();

 protected:
  void Start() override;
  void Update() override;

 private:
  struct Reach {
    Vec3 centre;
    float radius;  ///< a ball that holds the collider
  };
  /// The colliders a ray could call the player that overlap the cone's reach.
  std::vector<Reach> PlayersWithinReach();
  /// Radians from forward of ray `k`: the rays spread evenly over the cone.
  float RayAngle(int k) const;
  /// The cone with nothing drawn: only the rays that pass near a player, to start the chase.
  void LookForPlayers();
  std::vector<ObjectRef> strips_;
};

}  // namespace hollow
