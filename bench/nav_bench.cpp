// Navigation: baking a level-sized mesh with and without the disk cache, and path
// queries on it. The level: a 40 x 40 m floor, 20 walls, and a ramp up to a
// mezzanine 3 m above the floor. Goal: a bake well under 100 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include <unistd.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/nav/ColliderGeometry.h"
#include "platform/nav/NavMeshBuilder.h"

namespace hollow {
namespace {

NavGeometry TestMap() {
  NavGeometry g;
  g.AddBox({-20, -0.2f, -20}, {20, 0, 20});
  // The mezzanine along the east side, and the ramp up to it from the west (20.6°).
  g.AddBox({8, 2.8f, -20}, {20, 3, -4});
  const float rise = 3, run = 8;
  glm::mat4 ramp = glm::translate(glm::mat4(1), Vec3(8 - run / 2, rise / 2 - 0.05f, -6.5f));
  ramp = glm::rotate(ramp, std::atan2(rise, run), Vec3(0, 0, 1));
  ramp = glm::scale(ramp, Vec3(std::sqrt(rise * rise + run * run), 0.1f, 3));
  g.AddBox(ramp);
  // Four rows of five walls, alternately across and along, with gaps to walk through.
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 5; ++col) {
      float x = -17 + col * 5.0f, z = 2 + row * 4.5f - (col % 2) * 16;
      if ((row + col) % 2 == 0) {
        g.AddBox({x - 2, 0, z - 0.15f}, {x + 2, 2.6f, z + 0.15f});
      } else {
        g.AddBox({x - 0.15f, 0, z - 1.8f}, {x + 0.15f, 2.6f, z + 1.8f});
      }
    }
  }
  return g;
}

// Bakes `geometry` without the cache once per iteration.
void BakeEachIteration(benchmark::State& state, const NavGeometry& geometry) {
  int polygons = 0;
  for (auto _ : state) {
    NavBakeResult r = NavMeshBuilder::Bake(geometry);
    if (!r.mesh) {
      state.SkipWithError(r.error.c_str());
      return;
    }
    polygons = r.mesh->polygonCount();
    benchmark::DoNotOptimize(r.mesh.get());
  }
  state.counters["polygons"] = polygons;
  state.counters["triangles"] = static_cast<double>(geometry.triangleCount());
}

void BM_BakeWithoutCache(benchmark::State& state) {
  BakeEachIteration(state, TestMap());
}
BENCHMARK(BM_BakeWithoutCache)->Unit(benchmark::kMillisecond);

// The game's first full map, read off its scene's static colliders as a scene load
// does.
void BM_BakeHouse(benchmark::State& state) {
  World world;
  if (!world.scenes().LoadScene("House")) {
    state.SkipWithError("the House scene does not load");
    return;
  }
  world.Step(0);
  BakeEachIteration(state, ColliderGeometry::Collect(world));
}
BENCHMARK(BM_BakeHouse)->Unit(benchmark::kMillisecond);

void BM_BakeFromCache(benchmark::State& state) {
  NavGeometry map = TestMap();
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("hollow-nav-bench-" + std::to_string(getpid()));
  NavBakeResult first = NavMeshBuilder::Bake(map, {}, dir);
  if (!first.mesh || !first.cacheNote.empty()) {
    state.SkipWithError((first.error + first.cacheNote).c_str());
    return;
  }
  for (auto _ : state) {
    NavBakeResult r = NavMeshBuilder::Bake(map, {}, dir);
    if (!r.fromCache) {
      state.SkipWithError("the cache was missed");
      break;
    }
    benchmark::DoNotOptimize(r.mesh.get());
  }
  state.counters["bytes"] =
      static_cast<double>(std::filesystem::file_size(NavMeshBuilder::CacheFile(dir, first.key)));
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_BakeFromCache)->Unit(benchmark::kMillisecond);

// Paths between random walkable points of both levels.
void BM_PathQuery(benchmark::State& state) {
  NavBakeResult bake = NavMeshBuilder::Bake(TestMap());
  if (!bake.mesh) {
    state.SkipWithError(bake.error.c_str());
    return;
  }
  const NavMesh& mesh = *bake.mesh;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> across(-19, 19), up(0, 3);
  std::vector<Vec3> points;
  while (points.size() < 256) {
    if (auto p = mesh.SamplePosition({across(rng), up(rng), across(rng)}, 1.5f))
      points.push_back(*p);
  }
  size_t i = 0, complete = 0, corners = 0;
  for (auto _ : state) {
    NavPath path =
        mesh.CalculatePath(points[i % points.size()], points[(i * 7 + 3) % points.size()]);
    complete += path.status == NavPathStatus::Complete;
    corners += path.corners.size();
    benchmark::DoNotOptimize(path.corners.data());
    ++i;
  }
  state.SetItemsProcessed(static_cast<int64_t>(i));
  state.counters["complete_share"] = static_cast<double>(complete) / std::max<size_t>(i, 1);
  state.counters["corners_per_path"] = static_cast<double>(corners) / std::max<size_t>(i, 1);
  size_t upstairs = 0;
  for (Vec3 p : points) upstairs += p.y > 2.5f;
  state.counters["upstairs_share"] = static_cast<double>(upstairs) / points.size();
}
BENCHMARK(BM_PathQuery);

}  // namespace
}  // namespace hollow

BENCHMARK_MAIN();
