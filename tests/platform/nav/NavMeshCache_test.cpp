/*
 * Bakes the test level through a cache folder and checks when a bake is reused, when it is redone
 * and which damaged data is refused. The first half works on files: bake into a fresh folder,
 * damage the file that CacheFile names, bake again, then look at fromCache and cacheNote. The
 * second half works in memory: a tile is built once for a suite, each case alters its own copy at
 * an offset that LayoutOf works out, and FromTileData must fail with the expected text. Both sets
 * of damage are tables of cases, so a new case needs no new test body.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

#include "DetourNavMesh.h"
#include "NavTestMaps.h"
#include "platform/nav/NavMeshBuilder.h"

namespace hollow::test {
namespace {

namespace fs = std::filesystem;

// The stream-buffer iterators take the bytes raw, where formatted reading would skip whitespace
// values. A file that can't be opened gives an empty vector.
std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content, so a shorter write leaves no old tail. The stream closes on return,
// which puts the bytes in the file before the next bake opens it.
void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

TEST(NavMeshCacheTest, KeyFollowsGeometryAndSettings) {
  NavGeometry level = TestLevel();
  NavGeometry moved = level;
  moved.vertices[5].x += 0.01f;
  NavMeshSettings wider;
  wider.agentRadius = 0.6f;
  uint64_t key = NavMeshBuilder::Key(level, {});
  // The level is built a second time here, so equal keys show that the key comes from the content
  // and not from the object that holds it.
  EXPECT_EQ(key, NavMeshBuilder::Key(TestLevel(), {}));
  EXPECT_NE(key, NavMeshBuilder::Key(moved, {}));
  EXPECT_NE(key, NavMeshBuilder::Key(level, wider));
}

TEST(NavMeshCacheTest, SecondBakeOfTheSameInputIsReadFromTheCache) {
  TempDir dir;
  NavBakeResult first = NavMeshBuilder::Bake(TestLevel(), {}, dir.path() / "nav");
  ASSERT_TRUE(first.mesh) << first.error;
  EXPECT_FALSE(first.fromCache);
  EXPECT_EQ(first.cacheNote, "");
  // The folder did not exist before the first bake, so finding the file also shows that Bake makes
  // the folder.
  fs::path file = NavMeshBuilder::CacheFile(dir.path() / "nav", first.key);
  EXPECT_TRUE(fs::is_regular_file(file));

  NavBakeResult second = NavMeshBuilder::Bake(TestLevel(), {}, dir.path() / "nav");
  ASSERT_TRUE(second.mesh) << second.error;
  EXPECT_TRUE(second.fromCache);
  EXPECT_EQ(second.key, first.key);
  EXPECT_EQ(second.mesh->polygonCount(), first.mesh->polygonCount());
  NavPath fresh = first.mesh->CalculatePath({0, 0, -5}, {0, 0, 5});
  NavPath cached = second.mesh->CalculatePath({0, 0, -5}, {0, 0, 5});
  EXPECT_EQ(cached.status, NavPathStatus::Complete);
  EXPECT_EQ(cached.corners, fresh.corners);

  // Another radius gives another key, so the file left by the first bake must not serve this one.
  NavMeshSettings other;
  other.agentRadius = 0.3f;
  NavBakeResult third = NavMeshBuilder::Bake(TestLevel(), other, dir.path() / "nav");
  ASSERT_TRUE(third.mesh);
  EXPECT_FALSE(third.fromCache);
}

// One way to damage a cache file. apply gets the file to damage and a good file baked with other
// settings; note is text that cacheNote must contain after the rebuild.
struct Corruption {
  const char* name;
  std::function<void(const fs::path& file, const fs::path& otherBake)> apply;
  const char* note;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would print raw bytes instead of the case name.
void PrintTo(const Corruption& c, std::ostream* os) {
  *os << c.name;
}

class NavMeshCorruptCacheTest : public ::testing::TestWithParam<Corruption> {};

TEST_P(NavMeshCorruptCacheTest, IsIgnoredAndRebuilt) {
  TempDir dir;
  NavMeshSettings other;
  other.agentRadius = 0.3f;
  NavBakeResult otherBake = NavMeshBuilder::Bake(TestLevel(), other, dir.path());
  NavBakeResult first = NavMeshBuilder::Bake(TestLevel(), {}, dir.path());
  ASSERT_TRUE(first.mesh && otherBake.mesh);
  fs::path file = NavMeshBuilder::CacheFile(dir.path(), first.key);
  // Both bakes must be on disk by now, since one case copies the other bake's file over this one.
  GetParam().apply(file, NavMeshBuilder::CacheFile(dir.path(), otherBake.key));

  NavBakeResult rebuilt = NavMeshBuilder::Bake(TestLevel(), {}, dir.path());
  ASSERT_TRUE(rebuilt.mesh) << rebuilt.error;
  EXPECT_FALSE(rebuilt.fromCache);
  EXPECT_NE(rebuilt.cacheNote.find(file.string()), std::string::npos) << rebuilt.cacheNote;
  EXPECT_NE(rebuilt.cacheNote.find(GetParam().note), std::string::npos) << rebuilt.cacheNote;
  EXPECT_EQ(rebuilt.mesh->CalculatePath({0, 0, -5}, {0, 0, 5}).status, NavPathStatus::Complete);

  NavBakeResult again = NavMeshBuilder::Bake(TestLevel(), {}, dir.path());
  EXPECT_TRUE(again.fromCache) << "the broken file was not replaced: " << again.cacheNote;
}

INSTANTIATE_TEST_SUITE_P(
    Files, NavMeshCorruptCacheTest,
    ::testing::Values(Corruption{"Truncated",
                                 [](const fs::path& f, const fs::path&) {
                                   // Half the file is expected to still hold the whole header, so
                                   // the loss shows up as missing data. The next case covers a
                                   // missing header.
                                   fs::resize_file(f, fs::file_size(f) / 2);
                                 },
                                 "cut short"},
                      Corruption{"Empty",
                                 [](const fs::path& f, const fs::path&) { fs::resize_file(f, 0); },
                                 "shorter than its header"},
                      Corruption{"FlippedDataByte",
                                 [](const fs::path& f, const fs::path&) {
                                   auto bytes = ReadFile(f);
                                   // XOR with a nonzero value always changes the byte. Counting
                                   // from the end aims at the data and not the header, so the
                                   // checksum has to notice it.
                                   bytes[bytes.size() - 100] ^= 0x5a;
                                   WriteFile(f, bytes);
                                 },
                                 "checksum"},
                      Corruption{"WrongMagic",
                                 [](const fs::path& f, const fs::path&) {
                                   auto bytes = ReadFile(f);
                                   bytes[0] = 'X';
                                   WriteFile(f, bytes);
                                 },
                                 "not a navigation cache file"},
                      Corruption{"OtherVersion",
                                 [](const fs::path& f, const fs::path&) {
                                   auto bytes = ReadFile(f);
                                   // The byte changes whatever its value, since 255 wraps to 0.
                                   bytes[8] += 1;
                                   WriteFile(f, bytes);
                                 },
                                 "another version"},
                      Corruption{"OtherBakeUnderThisName",
                                 [](const fs::path& f, const fs::path& other) {
                                   // The copied file is whole and undamaged, so it can only be
                                   // turned down by matching it against the input being baked.
                                   // overwrite_existing is needed because f is already there.
                                   fs::copy_file(other, f, fs::copy_options::overwrite_existing);
                                 },
                                 "other geometry or settings"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavMeshCacheTest, UnusableCacheFolderStillBakes) {
  TempDir dir;
  // A plain file stands where the parent folder would be, so making a folder beneath it fails. The
  // bake must still give a mesh and mention the trouble in cacheNote.
  WriteFile(dir.path() / "blocker", {1, 2, 3});
  NavBakeResult r = NavMeshBuilder::Bake(TestLevel(), {}, dir.path() / "blocker" / "nav");
  ASSERT_TRUE(r.mesh) << r.error;
  EXPECT_FALSE(r.fromCache);
  EXPECT_NE(r.cacheNote.find("could not be made"), std::string::npos) << r.cacheNote;
}

// ---- tile data as Detour lays it out, for tampering with

size_t Align4(size_t n) {
  // Rounds up to a multiple of 4: 13 becomes 16 and stays 16, while 12 becomes 15 and drops back
  // to 12.
  return (n + 3) & ~size_t(3);
}

// A copy of the tile's header and the byte offsets, from the start of the tile, of the sections
// that the cases edit.
struct Layout {
  dtMeshHeader header;
  size_t verts, polys, details, bvNodes;
};

// Adds up padded section sizes in Detour's order: header, vertices, polygons, links, detail
// meshes, detail vertices, detail triangles, search tree. The counts come from the header inside
// d, so call this before an edit changes them, and only on data that holds a whole header.
Layout LayoutOf(const std::vector<uint8_t>& d) {
  Layout l;
  std::memcpy(&l.header, d.data(), sizeof l.header);
  const dtMeshHeader& h = l.header;
  l.verts = Align4(sizeof(dtMeshHeader));
  l.polys = l.verts + Align4(sizeof(float) * 3 * h.vertCount);
  size_t links = l.polys + Align4(sizeof(dtPoly) * h.polyCount);
  l.details = links + Align4(sizeof(dtLink) * h.maxLinkCount);
  size_t detailVerts = l.details + Align4(sizeof(dtPolyDetail) * h.detailMeshCount);
  size_t detailTris = detailVerts + Align4(sizeof(float) * 3 * h.detailVertCount);
  l.bvNodes = detailTris + Align4(4 * static_cast<size_t>(h.detailTriCount));
  return l;
}

// Copies a T out, changes it and copies it back, so the byte buffer is never accessed through a T
// pointer. The caller must keep offset plus sizeof(T) within d, and must name T, which can't be
// deduced from a lambda.
template <class T>
void Edit(std::vector<uint8_t>& d, size_t offset, const std::function<void(T&)>& change) {
  T value;
  std::memcpy(&value, d.data() + offset, sizeof value);
  change(value);
  std::memcpy(d.data() + offset, &value, sizeof value);
}

struct Tamper {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> apply;
  const char* error;
};
void PrintTo(const Tamper& c, std::ostream* os) {
  *os << c.name;
}

class NavTileCheckTest : public ::testing::TestWithParam<Tamper> {
 protected:
  // GoogleTest treats the plain test and the instantiated ones as separate suites, so this and the
  // teardown run as a pair for each of them.
  static void SetUpTestSuite() {
    std::string error;
    tile_ = new std::vector<uint8_t>(NavMeshBuilder::BuildTileData(TestLevel(), {}, &error));
    ASSERT_FALSE(tile_->empty()) << error;
  }
  static void TearDownTestSuite() {
    delete tile_;
    tile_ = nullptr;
  }
  static std::vector<uint8_t>* tile_;
};
std::vector<uint8_t>* NavTileCheckTest::tile_ = nullptr;

TEST_F(NavTileCheckTest, SoundTileLoads) {
  std::string error;
  EXPECT_TRUE(NavMesh::FromTileData(*tile_, {}, &error)) << error;
  Layout l = LayoutOf(*tile_);
  EXPECT_GT(l.header.bvNodeCount, 0);  // the tamperings below reach every section
  EXPECT_GT(l.header.detailTriCount, 0);
}

TEST_P(NavTileCheckTest, TamperedTileIsRefusedBeforeDetourUsesIt) {
  // tile_ is shared by the suite, so a change made to it directly would leak into later cases.
  std::vector<uint8_t> data = *tile_;
  GetParam().apply(data);
  std::string error;
  EXPECT_FALSE(NavMesh::FromTileData(data, {}, &error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// Cutting 4 bytes leaves a header that describes more than the buffer holds; cutting to 10 bytes
// leaves no whole header. The case names become test names, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Tiles, NavTileCheckTest,
    ::testing::Values(
        Tamper{"Truncated", [](auto& d) { d.resize(d.size() - 4); }, "describes"},
        Tamper{"TooShortForAHeader", [](auto& d) { d.resize(10); }, "shorter than a tile header"},
        Tamper{"Magic",
               [](auto& d) { Edit<dtMeshHeader>(d, 0, [](auto& h) { h.magic = 0x12345678; }); },
               "magic"},
        Tamper{"PolyCountGrown",
               [](auto& d) { Edit<dtMeshHeader>(d, 0, [](auto& h) { h.polyCount += 1; }); },
               "header"},
        Tamper{"NegativeCount",
               [](auto& d) { Edit<dtMeshHeader>(d, 0, [](auto& h) { h.detailTriCount = -5; }); },
               "count of -5"},
        Tamper{"VertexNotANumber",
               [](auto& d) {
                 // Four bytes in is the second float, the y of the first vertex. Infinity is used
                 // because a check for NaN alone would let it through.
                 Edit<float>(d, LayoutOf(d).verts + 4,
                             [](float& f) { f = std::numeric_limits<float>::infinity(); });
               },
               "not a finite point"},
        Tamper{"PolygonVertexPastTheEnd",
               [](auto& d) {
                 // 60000 still fits the 16-bit index, so the value arrives unchanged and lies far
                 // beyond the vertices of this small level.
                 Edit<dtPoly>(d, LayoutOf(d).polys, [](dtPoly& p) { p.verts[1] = 60000; });
               },
               "names a vertex past the end"},
        Tamper{"NeighbourPastTheEnd",
               [](auto& d) {
                 int count = LayoutOf(d).header.polyCount;
                 // Detour stores a neighbour as its polygon index plus one, with 0 for none. With
                 // 10 polygons the value 11 means index 10, the first one past the end.
                 Edit<dtPoly>(d, LayoutOf(d).polys, [count](dtPoly& p) {
                   p.neis[0] = static_cast<unsigned short>(count + 1);
                 });
               },
               "neighbour past the end"},
        Tamper{
            "TooManyCorners",
            [](auto& d) { Edit<dtPoly>(d, LayoutOf(d).polys, [](dtPoly& p) { p.vertCount = 9; }); },
            "has 9 corners"},
        Tamper{"DetailPastTheEnd",
               [](auto& d) {
                 Edit<dtPolyDetail>(d, LayoutOf(d).details,
                                    [](dtPolyDetail& pd) { pd.triBase = 1u << 30; });
               },
               "surface detail past the end"},
        Tamper{"SearchTreePastTheEnd",
               [](auto& d) {
                 Layout l = LayoutOf(d);
                 // The first leaf of the tree.
                 for (int i = 0; i < l.header.bvNodeCount; ++i) {
                   size_t at = l.bvNodes + i * sizeof(dtBVNode);
                   dtBVNode n;
                   std::memcpy(&n, d.data() + at, sizeof n);
                   // A negative i marks an inner node and holds an escape offset; a leaf holds a
                   // polygon index, which is what this case needs.
                   if (n.i < 0) continue;
                   // Valid indices end at polyCount - 1, so this is the smallest value that is out
                   // of range.
                   Edit<dtBVNode>(d, at, [&](dtBVNode& node) { node.i = l.header.polyCount; });
                   return;
                 }
               },
               "search tree"},
        Tamper{"SearchTreeEscapePastTheEnd",
               [](auto& d) {
                 // The root's escape: the whole tree is under it.
                 Layout l = LayoutOf(d);
                 // A traversal that misses the root's box moves ahead by -i nodes. With 20 nodes
                 // the offset becomes 1020, far past the end of the tree.
                 Edit<dtBVNode>(d, l.bvNodes,
                                [&](dtBVNode& node) { node.i = -(l.header.bvNodeCount + 1000); });
               },
               "skips past its end"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hollow::test
