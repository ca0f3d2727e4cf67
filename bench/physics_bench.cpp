// Physics cost on a small test map: a floor, 20 walls and a flight of stairs, with 4
// character controllers walking every step and 50 dynamic boxes.
//   BM_PhysicsStep/0   the boxes settle and may sleep, as props do in a match
//   BM_PhysicsStep/1   the boxes are woken every step
// The figure to read is the time per iteration: one frame holding one 0.02 s physics
// step (the walkers' FixedUpdate moves included). Goal: under 0.3 ms.
//   BM_Raycast, BM_SphereCast   queries per second ("items_per_second") on that map.

#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace hollow {
namespace {

class BenchWalker : public Behaviour {
  HOLLOW_COMPONENT(BenchWalker, Behaviour)

 public:
  float heading = 0;  // degrees
  float turnRate = 40;

 protected:
  void FixedUpdate() override {
    auto* cc = GetComponent<CharacterController>();
    heading += turnRate * time().deltaTime;
    float rad = heading * math::kDeg2Rad;
    Vec3 step = Vec3(std::sin(rad), 0, std::cos(rad)) * (3.5f * time().deltaTime);
    cc->Move(step + Vec3(0, -0.2f, 0));
  }
};

HOLLOW_TYPE(BenchWalker) {}

struct TestMap {
  World world;
  std::vector<Rigidbody*> boxes;

  TestMap() {
    World::Scope scope(&world);
    Box("Floor", Vec3(0, -0.5f, 0), Vec3(60, 1, 60));
    // 20 walls: a ring of 16 around the edge and 4 in the middle.
    for (int i = 0; i < 16; ++i) {
      float a = i * 22.5f * math::kDeg2Rad;
      Object* w = Box("Wall", Vec3(std::sin(a) * 25, 2, std::cos(a) * 25), Vec3(10, 4, 0.3f));
      w->transform()->setRotation(math::AngleAxis(i * 22.5f, math::Up()));
    }
    for (int i = 0; i < 4; ++i)
      Box("Pillar", Vec3(i % 2 ? 8.0f : -8.0f, 2, i / 2 ? 8.0f : -8.0f), Vec3(2, 4, 2));
    // Stairs: 10 steps of 0.2 m up to a landing.
    for (int i = 0; i < 10; ++i)
      Box("Step", Vec3(-15 + i * 0.4f, 0.1f + i * 0.2f, -15), Vec3(0.4f, 0.2f + i * 0.4f, 3));
    for (int i = 0; i < 50; ++i) {
      Object* b = Box("Crate", Vec3(-6 + (i % 10) * 1.3f, 0.5f + (i / 10) * 1.1f, 3), Vec3(1));
      boxes.push_back(b->AddComponent<Rigidbody>());
    }
    for (int i = 0; i < 4; ++i) {
      Object* p = world.CreateObject("Player");
      p->transform()->setPosition(Vec3(-12 + i * 6, 1.2f, -6));
      p->AddComponent<CharacterController>();
      auto* walker = p->AddComponent<BenchWalker>();
      walker->heading = i * 90.0f;
      walker->turnRate = 20.0f + i * 10;
    }
    // Let the crates land before measuring.
    for (int i = 0; i < 100; ++i) world.Step(0.02f);
  }

  Object* Box(const char* name, Vec3 position, Vec3 size) {
    Object* o = world.CreateObject(name);
    o->transform()->setPosition(position);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  TestMap map;
  bool wake = state.range(0) != 0;
  for (auto _ : state) {
    if (wake)
      for (Rigidbody* rb : map.boxes) rb->WakeUp();
    map.world.Step(0.02f);
  }
  state.counters["bodies"] = static_cast<double>(PhysicsWorld::Of(map.world).bodyCount());
}
BENCHMARK(BM_PhysicsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// Rays and sweeps from random points of the map in random directions.
struct Casts {
  std::vector<Vec3> origins, directions;
  explicit Casts(size_t n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-20, 20), height(0.2f, 3), dir(-1, 1);
    for (size_t i = 0; i < n; ++i) {
      origins.emplace_back(pos(rng), height(rng), pos(rng));
      directions.emplace_back(dir(rng), dir(rng) * 0.3f, dir(rng));
    }
  }
};

void BM_Raycast(benchmark::State& state) {
  TestMap map;
  World::Scope scope(&map.world);
  Casts casts(1024);
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    RaycastHit hit;
    hits += Physics::Raycast(casts.origins[i], casts.directions[i], hit, 20);
    i = (i + 1) % casts.origins.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast);

void BM_SphereCast(benchmark::State& state) {
  TestMap map;
  World::Scope scope(&map.world);
  Casts casts(1024);
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    RaycastHit hit;
    hits += Physics::SphereCast(casts.origins[i], 0.3f, casts.directions[i], hit, 10);
    i = (i + 1) % casts.origins.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SphereCast);

}  // namespace
}  // namespace hollow

BENCHMARK_MAIN();
