// A four-player match in House with the monster, headless, in one process: the host's
// World and three guests on the in-memory network. Measures the host's frame (its
// logic, physics and navigation) with the monster walking, and the same frames with
// the monster's object switched off, whose difference is the monster's share; and
// the navigation bake of House (its doors included) from scratch.
// Goals: the host's frame under 1 ms on one core; the bake under 100 ms.
//
//   build/bench/monster_bench [seconds of play per phase, default 20]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "monster/StupidAI.h"
#include "platform/engine/SceneManager.h"
#include "platform/nav/ColliderGeometry.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/net/MemoryHub.h"
#include "platform/net/NetClient.h"
#include "platform/net/ServiceHost.h"
#include "session/vocabulary.h"

namespace hollow {
namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;
constexpr int kPlayers = 4;
constexpr int kHouseScene = 3;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Stats {
  double median = 0, p99 = 0, mean = 0;
};

Stats Summary(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.median = v[v.size() / 2];
  s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
  for (double x : v) s.mean += x;
  s.mean /= static_cast<double>(v.size());
  return s;
}

Object* Monster(World& w) {
  for (Object* o : w.FindGameObjectsWithTag("Enemy"))
    if (!o->destroying()) return o;
  return nullptr;
}

// The host and its guests on one in-memory network with the room service, stepped
// frame by frame so that the host's own step can be timed.
class Match {
 public:
  Match() : host_(hub_.Listen(), net::ServiceConfig{}) {
    for (int i = 0; i < kPlayers; ++i) {
      worlds_.push_back(std::make_unique<World>(WorldOptions{"client" + std::to_string(i)}));
      net::NetClient& c = client(i);
      c.automaticallySyncScene = true;
      c.SetTransportFactory([this] { return hub_.NewClient(); });
      c.SetNickname("player" + std::to_string(i));
    }
  }
  World& world(int i) { return *worlds_[i]; }
  net::NetClient& client(int i) { return net::NetClient::Of(world(i)); }

  /// Steps every World one frame; returns the host's own step time in ms.
  double Frame() {
    auto start = Clock::now();
    worlds_[0]->Step(kFrame);
    double host = Ms(Clock::now() - start);
    for (size_t i = 1; i < worlds_.size(); ++i) worlds_[i]->Step(kFrame);
    hub_.Advance(kFrame);
    host_.Pump(0);
    return host;
  }
  bool StepUntil(const std::function<bool()>& done, float seconds) {
    for (float t = 0; t < seconds; t += kFrame) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  bool Enter(int i, const net::RoomOptions* create) {
    if (!client(i).ConnectUsingSettings()) return false;
    if (!StepUntil([&] { return client(i).isConnected(); }, 5)) return false;
    if (!(create ? client(i).CreateRoom("bench", *create) : client(i).JoinRoom("bench")))
      return false;
    return StepUntil([&] { return client(i).inRoom(); }, 5);
  }

 private:
  net::MemoryHub hub_;
  net::ServiceHost host_;
  std::vector<std::unique_ptr<World>> worlds_;
};

int Run(int seconds) {
  Match net;
  net::RoomOptions o;
  o.maxPlayers = kPlayers;
  o.customProperties = {{"map", Value(0)},
                        {"password", Value("")},
                        {"private", Value(false)},
                        {"GameStarted", Value(false)},
                        {"mode", Value(1)}};
  for (auto k : session::kLobbyKeys) o.lobbyKeys.emplace_back(k);
  if (!net.Enter(0, &o)) return std::fprintf(stderr, "no room\n"), 1;
  for (int i = 1; i < kPlayers; ++i)
    if (!net.Enter(i, nullptr)) return std::fprintf(stderr, "guest %d cannot join\n", i), 1;
  net.client(0).LoadLevel(kHouseScene);
  bool started = net.StepUntil(
      [&] {
        auto v = session::ReadRoomProperty<bool>(net.client(0), session::keys::GameStarted);
        return v && *v && Monster(net.world(0));
      },
      30);
  if (!started) return std::fprintf(stderr, "the match did not start\n"), 1;
  Object* monster = Monster(net.world(0));
  auto* brain = monster->GetComponent<StupidAI>();

  const int frames = static_cast<int>(seconds / kFrame);
  std::vector<double> with, without;
  int chased = 0;
  for (int f = 0; f < frames; ++f) {
    with.push_back(net.Frame());
    if (brain && brain->aiState == AIState::Chase) ++chased;
  }
  if (Object* m = Monster(net.world(0))) {
    World::Scope scope(&net.world(0));
    m->SetActive(false);
  }
  for (int f = 0; f < frames; ++f) without.push_back(net.Frame());

  Stats a = Summary(with), b = Summary(without);
  std::printf("House, %d players, %d s of play per phase, %d frames each\n\n", kPlayers, seconds,
              frames);
  std::printf("%-34s %10s %10s %10s\n", "host frame (ms)", "median", "p99", "mean");
  std::printf("%-34s %10.3f %10.3f %10.3f\n", "with the monster", a.median, a.p99, a.mean);
  std::printf("%-34s %10.3f %10.3f %10.3f\n", "monster switched off", b.median, b.p99, b.mean);
  std::printf("%-34s %10.3f %10.3f %10.3f\n", "the monster's share", a.median - b.median,
              a.p99 - b.p99, a.mean - b.mean);
  std::printf("\nframes the monster chased in: %d of %d; goal: host frame under 1 ms\n\n", chased,
              frames);

  // The bake of the House as its scene load collects it, from scratch.
  World world;
  if (!world.scenes().LoadScene("House")) return std::fprintf(stderr, "no House\n"), 1;
  world.Step(0);
  NavGeometry geometry = ColliderGeometry::Collect(world);
  // Baked for the scene's own settings, as its load does.
  NavMeshSettings settings;
  if (auto* surface = world.FindObjectOfType<NavMeshSurface>()) settings = surface->settings();
  std::vector<double> bakes;
  int polygons = 0;
  for (int i = 0; i < 7; ++i) {
    auto start = Clock::now();
    NavBakeResult r = NavMeshBuilder::Bake(geometry, settings);
    bakes.push_back(Ms(Clock::now() - start));
    if (!r.mesh) return std::fprintf(stderr, "bake failed: %s\n", r.error.c_str()), 1;
    polygons = r.mesh->polygonCount();
  }
  Stats c = Summary(bakes);
  std::printf("%-34s %10s %10s %10s\n", "House bake, no cache (ms)", "median", "max", "mean");
  std::printf("%-34s %10.1f %10.1f %10.1f\n", "7 bakes", c.median,
              *std::max_element(bakes.begin(), bakes.end()), c.mean);
  std::printf("triangles %zu, polygons %d, agent radius %.2f m, cell %.2f m; goal: under 100 ms\n",
              geometry.triangleCount(), polygons, settings.agentRadius, settings.cellSize);
  return 0;
}

}  // namespace
}  // namespace hollow

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: monster_bench [seconds > 0]\n");
    return 2;
  }
  return hollow::Run(seconds);
}
