/*
 * Builds the box levels shared by the navigation tests, measures distance to the platform, and
 * manages a scratch folder that lives as long as its TempDir.
 */
#include "NavTestMaps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace hollow::test {

NavGeometry Floor(float height) {
  NavGeometry g;
  g.AddBox({-10, height - 0.2f, -10}, {10, height, 10});
  return g;
}

NavGeometry TestLevel(float floorHeight) {
  NavGeometry g = Floor(floorHeight);
  g.AddBox({-kWallHalfLength, floorHeight, -kWallHalfThickness},
           {kWallHalfLength, floorHeight + 3, kWallHalfThickness});
  g.AddBox({kPlatformMinX, floorHeight, kPlatformMinZ},
           {kPlatformMaxX, floorHeight + kPlatformHeight, kPlatformMaxZ});
  return g;
}

float DistanceToPlatform(Vec3 p) {
  // The middle 0 wins between the two sides. For (4, 0, -7) dx is 1 and dz is 0, so the distance
  // is 1.
  float dx = std::max({kPlatformMinX - p.x, 0.0f, p.x - kPlatformMaxX});
  float dz = std::max({kPlatformMinZ - p.z, 0.0f, p.z - kPlatformMaxZ});
  return std::sqrt(dx * dx + dz * dz);
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "hollow-nav-XXXXXX").string();
  // mkdtemp writes the final name over the X characters, so it needs a buffer it can change.
  char* made = mkdtemp(pattern.data());
  if (!made) throw std::runtime_error("no temporary folder could be made at " + pattern);
  path_ = made;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which matters in a destructor.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace hollow::test
