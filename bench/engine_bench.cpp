// Frame cost of a World: behaviour updates, routine resumptions and callbacks to listeners.

#include <benchmark/benchmark.h>

#include "platform/engine/Listeners.h"
#include "platform/engine/World.h"

namespace hollow {
namespace {

class Spinner : public Behaviour {
  HOLLOW_COMPONENT(Spinner, Behaviour)

 public:
  float angle = 0;

 protected:
  void Update() override { angle += 1.0f; }
};

HOLLOW_TYPE(Spinner) {
  t.Field("angle", &Spinner::angle);
}

class Ticker : public Behaviour {
  HOLLOW_COMPONENT(Ticker, Behaviour)

 public:
  int ticks = 0;
  Routine Tick() {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  }
};

HOLLOW_TYPE(Ticker) {}

// Objects with 3 behaviours each; one frame per iteration. The figure to read is
// the time per behaviour update ("s_per_update").
void BM_BehaviourUpdates(benchmark::State& state) {
  World world;
  const int objects = static_cast<int>(state.range(0));
  for (int i = 0; i < objects; ++i) {
    Object* o = world.CreateObject("O");
    for (int k = 0; k < 3; ++k) o->AddComponent<Spinner>();
  }
  world.Step(0.016f);
  for (auto _ : state) world.Step(0.016f);
  state.counters["s_per_update"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 3.0 * objects,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BehaviourUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One routine per object, resumed every frame.
void BM_RoutineResumptions(benchmark::State& state) {
  World world;
  const int objects = static_cast<int>(state.range(0));
  for (int i = 0; i < objects; ++i) {
    auto* t = world.CreateObject("O")->AddComponent<Ticker>();
    t->StartRoutine(t->Tick());
  }
  world.Step(0.016f);
  for (auto _ : state) world.Step(0.016f);
  state.counters["s_per_resume"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * objects,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResumptions)->Arg(10000)->Unit(benchmark::kMicrosecond);

struct Hearing {
  virtual ~Hearing() = default;
  virtual void Hear() = 0;
};

class Ear : public Behaviour, public Hearing {
  HOLLOW_COMPONENT(Ear, Behaviour)

 public:
  int heard = 0;
  void Hear() override { ++heard; }
};

HOLLOW_TYPE(Ear) {}

struct Hub : WorldSystem {
  static constexpr SystemPhase kPhase = SystemPhase::Network;
  explicit Hub(World& world) : ears(world) {}
  void OnBehaviourEnabled(Behaviour& b) override { ears.Enabled(b); }
  void OnBehaviourDisabled(Behaviour& b) override { ears.Disabled(b); }
  Listeners<Hearing> ears;
};

// A scene of `range(0)` objects with a behaviour each, 8 of them also listeners.
World& EarScene(World& world, int objects) {
  for (int i = 0; i < objects; ++i) {
    Object* o = world.CreateObject("O");
    if (i % (objects / 8) == 0) {
      o->AddComponent<Ear>();
    } else {
      o->AddComponent<Spinner>();
    }
  }
  return world;
}

// One call to every listener (a network event): the cost follows the listeners, not the
// scene.
void BM_ListenerCall(benchmark::State& state) {
  World world;
  Hub& hub = world.AddSystem<Hub>(world);
  EarScene(world, static_cast<int>(state.range(0)));
  for (auto _ : state) hub.ears.Call([](Hearing& h) { h.Hear(); });
}
BENCHMARK(BM_ListenerCall)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same call found by walking the scene with casts, for comparison.
void BM_SceneWalkCall(benchmark::State& state) {
  World world;
  EarScene(world, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<Ref<Behaviour>> targets;
    for (Transform* root : world.roots())
      for (Behaviour* b : root->object()->GetComponentsInChildren<Behaviour>())
        if (dynamic_cast<Hearing*>(b)) targets.emplace_back(b);
    for (auto& ref : targets)
      if (Behaviour* b = ref.get(); b && b->isActiveAndEnabled()) dynamic_cast<Hearing*>(b)->Hear();
  }
}
BENCHMARK(BM_SceneWalkCall)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hollow

BENCHMARK_MAIN();
