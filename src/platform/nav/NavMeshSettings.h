#pragma once
// What a navigation mesh is baked for: the agent's size and reach, and how finely
// the level is sampled. Every field is part of the bake's cache key.

#include <string>

namespace hollow {

struct NavMeshSettings {
  float agentRadius = 0.5f;  // m; walkable ground keeps this far from walls and edges
  float agentHeight = 2.0f;  // m; lower ceilings block the way
  float maxClimb = 0.4f;     // m; the highest step walked up or down
  float maxSlope = 45.0f;    // degrees, [0, 90); steeper ground is not walkable

  float cellSize = 0.2f;    // m, > 0; horizontal sampling; finer is slower to bake
  float cellHeight = 0.1f;  // m, > 0; vertical sampling

  float minRegionArea = 2.0f;     // m²; walkable islands smaller than this are dropped
  float mergeRegionArea = 16.0f;  // m²; regions smaller than this merge into a neighbour
  float maxEdgeLength = 12.0f;    // m, 0 = unlimited; longer border edges are split
  float maxEdgeError = 0.25f;     // m; how far a simplified border may stray from the ground
  int maxVertsPerPoly = 6;        // [3, 6]

  float detailSampleDistance = 1.2f;  // m, 0 = none; spacing of the height samples
  float detailSampleMaxError = 0.1f;  // m; how far the surface may stray from the ground

  /// Empty when the settings can be baked with; otherwise which field is out of range.
  std::string Check() const;
};

}  // namespace hollow
