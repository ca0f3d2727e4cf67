/*
 * Turns level triangles into the bytes of one Detour tile and then into a NavMesh, skipping the
 * work when an earlier run left the same result on disk. Bake drives it: it checks the input,
 * hashes it to a key, tries ReadCache, and on a miss runs BuildTileData, stores the bytes with
 * WriteCache and loads them. BuildTileData is a chain of Recast steps that feed on each other's
 * output, so their order is fixed. Trouble with the cache becomes a note beside the mesh and does
 * not fail the bake.
 */
#include "platform/nav/NavMeshBuilder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <span>

#include "DetourAlloc.h"
#include "DetourNavMesh.h"
#include "DetourNavMeshBuilder.h"
#include "Recast.h"

namespace hollow {

namespace {

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Recast reads the vertices as packed floats");

// Bumped whenever the bake itself changes, so that older cache files miss.
constexpr uint32_t kBakeFormat = 1;
constexpr char kCacheMagic[8] = {'H', 'N', 'A', 'V', 'B', 'A', 'K', 'E'};
// Magic, format, Detour version, key, data size and checksum: 40 bytes. ReadCache picks the fields
// out at fixed offsets, so a change of layout has to be made there and in WriteCache together.
constexpr size_t kCacheHeaderBytes = 8 + 4 + 4 + 8 + 8 + 8;
constexpr int kMaxGridCells = 4000;  // per side; memory grows with the square
constexpr unsigned short kWalkableFlag = 1;

// ---- hashing (FNV-1a, 64 bits: stable across runs and builds)

class Hasher {
 public:
  // Each byte is mixed into the hash of those before it, so the same values fed in another order
  // give another result.
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
      h_ ^= p[i];
      h_ *= 0x100000001b3ull;
    }
  }
  void U32(uint32_t v) {
    // Split by shifts, low byte first, so the hash does not depend on the machine's byte order.
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    Bytes(b, 4);
  }
  void U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
  }
  void F32(float f) {
    // Hashes the bit pattern, not the number: 0.0 and -0.0 compare equal but give different keys,
    // which at worst costs a needless bake.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    U32(bits);
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};

uint64_t Checksum(std::span<const uint8_t> data) {
  Hasher h;
  h.Bytes(data.data(), data.size());
  return h.value();
}

// ---- cache file: little-endian header, then the tile data as Detour made it

void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  // Low byte first: Put(out, 0x0102, 4) appends 02 01 00 00.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint64_t Get(const uint8_t* in, int bytes) {
  uint64_t v = 0;
  // The cast widens before the shift; a byte promoted to int could not be shifted by 32 or more.
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
  return v;
}

// Null with `why` empty means there is no file, the ordinary first run; null with `why` set means
// a file was refused. `why` is the tail of a sentence that Bake begins with the path.
std::unique_ptr<NavMesh> ReadCache(const std::filesystem::path& file, uint64_t key,
                                   const NavMeshSettings& settings, std::string& why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    if (std::filesystem::exists(file, ec)) why = "is not a file";
    return nullptr;
  }
  uint64_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    why = "cannot be read (" + ec.message() + ")";
    return nullptr;
  }
  if (size < kCacheHeaderBytes) {
    why = "is " + std::to_string(size) + " bytes, shorter than its header";
    return nullptr;
  }
  // Tested before the buffer is allocated, so a stray huge file costs no memory.
  if (size > kCacheHeaderBytes + NavMeshBuilder::kMaxCacheBytes) {
    why = "is " + std::to_string(size) + " bytes, more than a bake can be";
    return nullptr;
  }
  std::vector<uint8_t> bytes(size);
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // A file that would not open, or that shrank after its size was taken, ends here.
  if (!in || in.gcount() != static_cast<std::streamsize>(size)) {
    why = "could not be read";
    return nullptr;
  }
  const uint8_t* p = bytes.data();
  if (std::memcmp(p, kCacheMagic, sizeof kCacheMagic) != 0) {
    why = "is not a navigation cache file";
    return nullptr;
  }
  uint64_t format = Get(p + 8, 4), detour = Get(p + 12, 4), fileKey = Get(p + 16, 8),
           dataSize = Get(p + 24, 8), checksum = Get(p + 32, 8);
  if (format != kBakeFormat || detour != static_cast<uint64_t>(DT_NAVMESH_VERSION)) {
    why = "was written by another version";
    return nullptr;
  }
  // The file name carries the key too, but a file can be renamed or copied; the key inside
  // decides.
  if (fileKey != key) {
    why = "holds the bake of other geometry or settings";
    return nullptr;
  }
  // The subtraction cannot wrap, as the size was found above to be at least the header's.
  if (dataSize != size - kCacheHeaderBytes) {
    why = "is cut short or padded (" + std::to_string(size - kCacheHeaderBytes) +
          " bytes of data, header says " + std::to_string(dataSize) + ")";
    return nullptr;
  }
  std::span<const uint8_t> data(p + kCacheHeaderBytes, dataSize);
  if (Checksum(data) != checksum) {
    why = "fails its checksum";
    return nullptr;
  }
  std::string error;
  // The checksum shows that the bytes are the ones once written; whether they make a mesh is for
  // FromTileData to say.
  auto mesh = NavMesh::FromTileData(data, settings, &error);
  if (!mesh) why = "does not hold up: " + error;
  return mesh;
}

// Returns an empty string on success, otherwise a phrase that Bake puts after the file's path.
std::string WriteCache(const std::filesystem::path& file, uint64_t key,
                       std::span<const uint8_t> data) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return "its folder could not be made (" + ec.message() + ")";
  std::vector<uint8_t> header(kCacheMagic, kCacheMagic + sizeof kCacheMagic);
  Put(header, kBakeFormat, 4);
  Put(header, static_cast<uint32_t>(DT_NAVMESH_VERSION), 4);
  Put(header, key, 8);
  Put(header, data.size(), 8);
  Put(header, Checksum(data), 8);

  // Written aside and renamed over, so a reader never meets half a file.
  std::filesystem::path temp = file;
  // The random suffix keeps two processes baking the same key from writing into one temporary
  // file.
  temp += ".tmp" + std::to_string(std::random_device{}());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()),
              static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // Closed before the test, since the last buffered bytes go out at close and can fail there, as
    // on a full disk.
    out.close();
    if (!out) {
      std::filesystem::remove(temp, ec);
      return "could not be written";
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    // A second error code, so that removing the temporary file does not overwrite the reason the
    // rename failed.
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return "could not be replaced (" + ec.message() + ")";
  }
  return {};
}

// ---- Recast

class BuildContext : public rcContext {
 public:
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string firstError;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    // Keeps the first error, since later ones may merely follow from it; BuildTileData appends it
    // to its own message.
    if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, len);
  }
};

// One deleter with an overload per Recast type, so each object is freed by its own function, also
// on the early returns of BuildTileData.
struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

}  // namespace

// A setting added to NavMeshSettings has to be hashed here as well, or a file baked with another
// value of it would pass as a match.
uint64_t NavMeshBuilder::Key(const NavGeometry& geometry, const NavMeshSettings& s) {
  Hasher h;
  h.U32(kBakeFormat);
  h.U32(static_cast<uint32_t>(DT_NAVMESH_VERSION));
  for (float f : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight,
                  s.minRegionArea, s.mergeRegionArea, s.maxEdgeLength, s.maxEdgeError,
                  s.detailSampleDistance, s.detailSampleMaxError})
    h.F32(f);
  h.U32(static_cast<uint32_t>(s.maxVertsPerPoly));
  // The counts mark where each list ends. Without them, 2 vertices with 3 indices and 1 vertex
  // with 6 indices would both feed in 9 plain words and could be confused.
  h.U64(geometry.vertices.size());
  for (const Vec3& v : geometry.vertices) {
    h.F32(v.x);
    h.F32(v.y);
    h.F32(v.z);
  }
  h.U64(geometry.indices.size());
  for (uint32_t i : geometry.indices) h.U32(i);
  return h.value();
}

std::filesystem::path NavMeshBuilder::CacheFile(const std::filesystem::path& cacheDir,
                                                uint64_t key) {
  char name[40];
  // Padded to 16 hex digits, so key 0x2a gives navmesh-000000000000002a.bin; at 28 characters the
  // name fits the buffer.
  std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(key));
  return cacheDir / name;
}

std::vector<uint8_t> NavMeshBuilder::BuildTileData(const NavGeometry& geometry,
                                                   const NavMeshSettings& s, std::string* error) {
  BuildContext ctx;
  // The refusals below go through here; the empty vector is what Bake tests for.
  auto fail = [&](std::string why) {
    if (error) {
      *error = "navigation bake: " + why;
      if (!ctx.firstError.empty()) *error += " (" + ctx.firstError + ")";
    }
    return std::vector<uint8_t>();
  };
  // Checked here as well as in Bake, since this method can be called directly.
  if (std::string why = s.Check(); !why.empty()) return fail("settings: " + why);
  if (std::string why = geometry.Check(); !why.empty()) return fail("geometry: " + why);

  // Needs at least one vertex, and reads the array as packed floats, which the static_assert above
  // guarantees.
  const float* verts = &geometry.vertices[0].x;
  const int nv = static_cast<int>(geometry.vertices.size());
  const int nt = static_cast<int>(geometry.triangleCount());
  std::vector<int> tris(geometry.indices.begin(), geometry.indices.end());

  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlope;
  // Height and radius round up and climb rounds down, so the grid grants the agent no more than
  // was asked. With the defaults, 2.0 / 0.1 gives 20 cells of height, 0.4 / 0.1 gives 4 of climb,
  // and 0.5 / 0.2 = 2.5 becomes 3 of radius, or 0.6 m.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
  cfg.maxSimplificationError = s.maxEdgeError / s.cellSize;
  // Areas become cell counts with the fraction cut off: at a cellSize of 0.5 a cell covers 0.25
  // m², so 2 m² becomes 8 cells and 16 m² becomes 64.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
  cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (s.cellSize * s.cellSize));
  cfg.maxVertsPerPoly = s.maxVertsPerPoly;
  // Unlike the lengths just above, the two detail values stay in metres. A spacing below 0.9 of a
  // cell turns into 0, which switches the inner samples off: with 0.2 m cells, anything under 0.18
  // m.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f * s.cellSize ? 0 : s.detailSampleDistance;
  cfg.detailSampleMaxError = s.detailSampleMaxError;
  rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
  float spanX = cfg.bmax[0] - cfg.bmin[0], spanZ = cfg.bmax[2] - cfg.bmin[2];
  // Compared as floats before the spans become int cell counts, so a vast level is refused before
  // it can overflow them. With 0.2 m cells the limit is about 800 m a side.
  if (spanX / s.cellSize > kMaxGridCells || spanZ / s.cellSize > kMaxGridCells)
    return fail("the geometry spans " + std::to_string(spanX) + " by " + std::to_string(spanZ) +
                " m, more than " + std::to_string(kMaxGridCells) + " cells of " +
                std::to_string(s.cellSize) + " m across");
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // The cell counts are rounded to the nearest, so a footprint narrower than half a cell comes to
  // 0.
  if (cfg.width < 1 || cfg.height < 1) return fail("the geometry covers no ground");

  RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid ||
      !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("out of memory for the height field");
  // Triangles start as unwalkable and the marking raises those within the slope limit. Steep ones
  // are still rasterised, so that they stand in the way as walls.
  std::vector<unsigned char> areas(nt, RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), nt, *solid,
                            cfg.walkableClimb))
    return fail("the triangles could not be rasterised");
  // Goes before the ledge filter because it can make spans walkable again, which would undo that
  // filter's work.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return fail("the height field could not be compacted");
  // The compact field replaces the solid one from here on, so its memory is released before the
  // later steps allocate theirs.
  solid.reset();
  // Shrinking by the radius before the regions are cut lets a path treat the agent as a point and
  // still keep clear of walls.
  if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
    return fail("the walkable area could not be shrunk by the agent radius");
  // Regions grow out of the distance field, so that comes first. The border size is 0 because a
  // single tile covers everything and has no neighbour to overlap.
  if (!rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return fail("the walkable area could not be split into regions");

  RecastPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours ||
      !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return fail("the region outlines could not be traced");
  RecastPtr<rcPolyMesh> poly(rcAllocPolyMesh());
  if (!poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly))
    return fail("the polygons could not be built; a coarser cellSize may help");
  // Reads the ground heights from the compact field, which is why that one outlives the contours'
  // making.
  RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist,
                                        cfg.detailSampleMaxError, *detail))
    return fail("the surface detail could not be built");
  chf.reset();
  contours.reset();
  // No polygons counts as a failure, so an empty mesh is not written to the cache.
  if (poly->npolys == 0) return fail("the geometry has no walkable ground for the agent");
  // Detour's 16-bit vertex indices reserve 0xffff for an unused slot. Testing here gives a message
  // that names the remedy.
  if (poly->nverts >= 0xffff) return fail("the mesh has too many vertices; raise cellSize");
  // A Detour query filter passes polygons that share a flag with it, so one left at 0 cannot be
  // walked on.
  for (int i = 0; i < poly->npolys; ++i)
    poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

  // The parameters borrow the arrays of `poly` and `detail`, which must live until
  // dtCreateNavMeshData has packed them.
  dtNavMeshCreateParams params;
  std::memset(&params, 0, sizeof params);
  params.verts = poly->verts;
  params.vertCount = poly->nverts;
  params.polys = poly->polys;
  params.polyAreas = poly->areas;
  params.polyFlags = poly->flags;
  params.polyCount = poly->npolys;
  params.nvp = poly->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // These three are in metres, not in the cell counts of `cfg`.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.maxClimb;
  std::memcpy(params.bmin, poly->bmin, sizeof params.bmin);
  std::memcpy(params.bmax, poly->bmax, sizeof params.bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* out = nullptr;
  int outSize = 0;
  if (!dtCreateNavMeshData(&params, &out, &outSize)) return fail("Detour could not pack the mesh");
  // Copied out so that the caller owns a plain vector; the original came from Detour's allocator
  // and has to go back through dtFree.
  std::vector<uint8_t> data(out, out + outSize);
  dtFree(out);
  return data;
}

NavBakeResult NavMeshBuilder::Bake(const NavGeometry& geometry, const NavMeshSettings& settings,
                                   const std::filesystem::path& cacheDir) {
  NavBakeResult result;
  // Refused input returns before a key is made, so `key` stays 0 and the cache is not touched.
  if (std::string why = settings.Check(); !why.empty()) {
    result.error = "navigation bake: settings: " + why;
    return result;
  }
  if (std::string why = geometry.Check(); !why.empty()) {
    result.error = "navigation bake: geometry: " + why;
    return result;
  }
  result.key = Key(geometry, settings);
  std::filesystem::path file;
  // Without a folder `file` stays empty, which also turns off the writing further down.
  if (!cacheDir.empty()) {
    file = CacheFile(cacheDir, result.key);
    std::string why;
    result.mesh = ReadCache(file, result.key, settings, why);
    if (result.mesh) {
      result.fromCache = true;
      return result;
    }
    if (!why.empty())
      result.cacheNote = "navigation cache " + file.string() + " " + why + "; baked again";
  }
  std::vector<uint8_t> data = BuildTileData(geometry, settings, &result.error);
  if (data.empty()) return result;
  // A failed write adds to the note, after any complaint about the old file, and the fresh mesh is
  // still returned.
  if (!file.empty()) {
    if (std::string why = WriteCache(file, result.key, data); !why.empty()) {
      if (!result.cacheNote.empty()) result.cacheNote += "; ";
      result.cacheNote += "navigation cache " + file.string() + " " + why;
    }
  }
  // Loads the same bytes that went to the cache, so a fresh mesh and a cached one are made the
  // same way.
  result.mesh = NavMesh::FromTileData(data, settings, &result.error);
  return result;
}

}  // namespace hollow
