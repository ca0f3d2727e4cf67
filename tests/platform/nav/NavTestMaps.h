#pragma once
// Small levels and a scratch folder for the navigation tests.

#include <filesystem>

#include "platform/nav/NavGeometry.h"

namespace hollow::test {

// The test level: a 20 x 20 m floor (top at y = 0, x and z in [-10, 10]), a 3 m high
// wall across it (x in [-6, 6], z in [-0.25, 0.25]) and a 1.5 m high platform with no
// way up (x in [5, 9], z in [-9, -5]).
inline constexpr float kWallHalfLength = 6;
inline constexpr float kWallHalfThickness = 0.25f;
inline constexpr float kPlatformMinX = 5, kPlatformMaxX = 9;
inline constexpr float kPlatformMinZ = -9, kPlatformMaxZ = -5;
inline constexpr float kPlatformHeight = 1.5f;

NavGeometry TestLevel(float floorHeight = 0);
/// Metres across the ground from `p` to the platform's footprint; 0 on it.
float DistanceToPlatform(Vec3 p);
/// Just the floor of the test level, its top at `height`.
NavGeometry Floor(float height = 0);

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace hollow::test
