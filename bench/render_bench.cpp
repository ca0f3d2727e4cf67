// Frame cost of drawing a building: a few hundred boxes (floors, walls, pillars,
// furniture), eight flickering lamps, a camera at eye height, 1280 x 720, in a
// hidden window (the frame is drawn and finished, not shown). Read "fps" and
// "draw_calls" (per frame). Arguments: static geometry or not, quality level.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace hollow {
namespace {

// Opens the window on the first call and keeps it until the process exits, so every run draws into
// the same one. A failed open is kept too: later calls return null without trying again. The
// static owns the window, and callers only borrow the pointer.
Window* BenchWindow() {
  static std::unique_ptr<Window> window = [] {
    WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.hidden = true;
    std::string error;
    auto w = Window::Open(options, &error);
    if (!w) std::fprintf(stderr, "render_bench: %s\n", error.c_str());
    return w;
  }();
  return window.get();
}

// The callers pass the box's centre in `at` and its full extents in `size`: a floor 0.2 thick
// placed at y - 0.1 has its top at y.
void Box(World& world, Vec3 at, Vec3 size, Color color, bool isStatic) {
  Object* o = world.CreateObject("Part");
  o->transform()->setPosition(at);
  o->transform()->setLocalScale(size);
  auto* r = o->AddComponent<MeshRenderer>();
  r->color = color;
  r->isStatic = isStatic;
}

// Two storeys of 4 x 4 rooms, 5 m square and 3 m high, with doorways, pillars and a
// table and two chairs per room.
void Building(World& world, bool isStatic) {
  const Color wall{0.55f, 0.52f, 0.47f, 1}, floor{0.35f, 0.3f, 0.26f, 1},
      wood{0.4f, 0.25f, 0.14f, 1}, stone{0.45f, 0.45f, 0.48f, 1};
  for (int storey = 0; storey < 2; ++storey) {
    // 3 m of wall plus the 0.2 m slab above it: the upper slab fills 3.0 to 3.2, right on top of
    // the lower walls.
    float y = storey * 3.2f;
    Box(world, {10, y - 0.1f, 10}, {20, 0.2f, 20}, floor, isStatic);
    // Five wall lines enclose four rooms, hence `<=` here and `<` for the segments along each
    // line.
    for (int i = 0; i <= 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        // Walls along X and along Z, each split by a doorway.
        float a = i * 5.0f, b = j * 5.0f;
        // The two full-height pieces cover b to b + 2 and b + 3 to b + 5. The third fills the 1 m
        // gap from 2.4 m up to 3 m, which leaves the doorway below it.
        Box(world, {b + 1.0f, y + 1.5f, a}, {2.0f, 3, 0.2f}, wall, isStatic);
        Box(world, {b + 4.0f, y + 1.5f, a}, {2.0f, 3, 0.2f}, wall, isStatic);
        Box(world, {b + 2.5f, y + 2.7f, a}, {1.0f, 0.6f, 0.2f}, wall, isStatic);
        Box(world, {a, y + 1.5f, b + 1.0f}, {0.2f, 3, 2.0f}, wall, isStatic);
        Box(world, {a, y + 1.5f, b + 4.0f}, {0.2f, 3, 2.0f}, wall, isStatic);
        Box(world, {a, y + 2.7f, b + 2.5f}, {0.2f, 0.6f, 1.0f}, wall, isStatic);
      }
    }
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        float cx = i * 5.0f + 2.5f, cz = j * 5.0f + 2.5f;
        Box(world, {cx - 2.2f, y + 1.5f, cz - 2.2f}, {0.4f, 3, 0.4f}, stone, isStatic);
        Box(world, {cx, y + 0.75f, cz}, {1.6f, 0.08f, 0.9f}, wood, isStatic);
        Box(world, {cx - 0.7f, y + 0.37f, cz - 0.35f}, {0.08f, 0.74f, 0.08f}, wood, isStatic);
        Box(world, {cx + 0.7f, y + 0.37f, cz + 0.35f}, {0.08f, 0.74f, 0.08f}, wood, isStatic);
        Box(world, {cx, y + 0.45f, cz - 0.9f}, {0.45f, 0.9f, 0.45f}, wood, isStatic);
        Box(world, {cx, y + 0.45f, cz + 0.9f}, {0.45f, 0.9f, 0.45f}, wood, isStatic);
      }
  }
  // Lamps stand in two rows of four on the lower storey: k = 5 gives x = 7.5, z = 7.5. A range of
  // 8 reaches past a 5 m room, so neighbouring lamps overlap.
  for (int k = 0; k < 8; ++k) {
    Object* lamp = world.CreateObject("Lamp" + std::to_string(k));
    lamp->transform()->setPosition({2.5f + 5.0f * (k % 4), 2.6f, 2.5f + 5.0f * (k / 4)});
    auto* l = lamp->AddComponent<Light>();
    l->range = 8;
    l->intensity = 2;
    l->flicker = 0.3f;
  }
  Object* eye = world.CreateObject("Eye");
  eye->transform()->setPosition({2.5f, 1.7f, 1.0f});
  eye->transform()->LookAt({12, 1.2f, 14});
  eye->AddComponent<Camera>();
}

// The library may call this several times per argument pair while it settles the iteration count;
// each call builds a fresh world but reuses the window.
void BM_DrawBuilding(benchmark::State& state) {
  Window* window = BenchWindow();
  if (!window) {
    state.SkipWithError("no window");
    return;
  }
  const bool isStatic = state.range(0) != 0;
  World world;
  Building(world, isStatic);
  QualitySettings::Of(world).SetQualityLevel(static_cast<int>(state.range(1)));
  // With vsync on, a frame could wait for the display, and the timing would include that wait.
  QualitySettings::Of(world).setVSyncCount(0);
  Renderer& renderer = world.AddSystem<Renderer>(world, *window);
  // One untimed frame, finished before the loop, keeps first-frame work out of the figures.
  world.Step(1.0f / 60);
  glFinish();
  for (auto _ : state) {
    world.Step(1.0f / 60);
    // GL calls may return before the GPU has done the work. Without this wait, an iteration could
    // measure little more than queueing commands.
    glFinish();
  }
  // A rate counter is divided by the elapsed time, which is wall time here: 500 frames in 2 s read
  // as 250.
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = renderer.drawCalls();
  state.counters["boxes"] = static_cast<double>(world.FindObjectsOfType<MeshRenderer>().size());
  // The second argument also indexes the level names, so it must be a valid level. glGetString
  // needs the window's context to be current.
  state.SetLabel(std::string(isStatic ? "static, " : "moving, ") +
                 QualitySettings::names()[static_cast<size_t>(state.range(1))] + ", " +
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

// Six runs: static and moving, each at levels 0, 3 and 5. Real time is used because CPU time can
// miss the wait for the GPU.
BENCHMARK(BM_DrawBuilding)
    ->ArgsProduct({{1, 0}, {0, 3, 5}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
}  // namespace hollow

BENCHMARK_MAIN();
