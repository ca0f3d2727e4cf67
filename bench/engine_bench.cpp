// Frame cost of a World: behaviour updates and routine resumptions.

#include <benchmark/benchmark.h>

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

}  // namespace
}  // namespace hollow

BENCHMARK_MAIN();
