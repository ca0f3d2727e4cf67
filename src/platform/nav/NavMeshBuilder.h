#pragma once
// Bakes a navigation mesh from triangle soup, through an on-disk cache keyed by a
// hash of the soup and the settings. A cache file is used only when its header
// (magic, format, Detour version, key, size, checksum) and its tile data hold up;
// anything else is ignored, baked again and overwritten.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshSettings.h"

namespace hollow {

struct NavBakeResult {
  std::unique_ptr<NavMesh> mesh;  // null when the bake failed
  bool fromCache = false;         // read back from the cache folder, not baked
  uint64_t key = 0;               // cache key of the geometry and settings
  std::string error;              // why there is no mesh
  std::string cacheNote;          // a cache file that was ignored or could not be written
};

class NavMeshBuilder {
 public:
  /// Cache key: a hash of every vertex, index and setting (and the bake's format).
  static uint64_t Key(const NavGeometry& geometry, const NavMeshSettings& settings);

  /// Bakes the Detour tile data of one mesh covering the whole geometry; empty, with
  /// `error` set, for refused input or geometry with no walkable ground.
  static std::vector<uint8_t> BuildTileData(const NavGeometry& geometry,
                                            const NavMeshSettings& settings, std::string* error);

  /// Bakes a mesh. With a `cacheDir` (created when missing) a sound cache file of the
  /// same key is loaded instead, and a fresh bake is written there.
  static NavBakeResult Bake(const NavGeometry& geometry, const NavMeshSettings& settings = {},
                            const std::filesystem::path& cacheDir = {});

  /// The file in `cacheDir` that holds the bake of `key`.
  static std::filesystem::path CacheFile(const std::filesystem::path& cacheDir, uint64_t key);

  /// Largest cache file read back, in bytes; a bigger one counts as broken.
  static constexpr uint64_t kMaxCacheBytes = 256ull << 20;
};

}  // namespace hollow
