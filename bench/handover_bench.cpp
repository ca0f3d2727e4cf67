// How soon a match goes on after its host's game is killed outright: the real
// hollow-server, a host that is one bot in a game of its own and a headless guest on
// loopback, in hard mode on the house. The host is killed in day 1 while its monster
// walks; the guest's game becomes the host and its copy of the monster moves again.
//
// Counters: kill_to_host_left_ms (the guest is told the host left: the server's
// dead-peer detection and its word to the guest), host_left_to_moving_ms (the new
// host's monster walks again; the guest's print is asked about every 50 ms) and
// kill_to_moving_ms (the two together, the figure a player sees).
//
//   handover_bench [--benchmark_repetitions=N]
//
// On this machine (shared, loopback, 3 runs): kill_to_host_left_ms 1531..1579 (the
// server lets a peer go after 1.5 s without a datagram from it), host_left_to_moving_ms
// 0..87 (within the guest's next print), kill_to_moving_ms 1579..1618. Before the
// server's silence rule ENet's own timeout took 6 to 10 s, and the new host's monster
// never moved again.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"
#include "apps/Program.h"

namespace hollow::net {
namespace {

using test::Clock;

double SecondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

std::string GamePath() {
  std::string server = bench::ServerPath();
  return server.substr(0, server.rfind('/')) + "/hollow";
}

/// The game's command line: the game beside the benchmarks, then `args`.
std::vector<std::string> Game(std::vector<std::string> args) {
  args.insert(args.begin(), GamePath());
  return args;
}

std::optional<std::pair<double, double>> Monster(test::Program& guest) {
  guest.Send("0 print Enemy Transform.position");
  std::string line = guest.WaitFor("Enemy Transform.position", 5);
  double x = 0, y = 0, z = 0;
  size_t at = line.find("= (");
  if (at == std::string::npos) return std::nullopt;
  if (std::sscanf(line.c_str() + at, "= (%lf, %lf, %lf)", &x, &y, &z) != 3) return std::nullopt;
  return std::make_pair(x, z);
}

double Moved(const std::pair<double, double>& a, const std::pair<double, double>& b) {
  return std::abs(a.first - b.first) + std::abs(a.second - b.second);
}

void BM_HostKilledToMonsterMoving(benchmark::State& state) {
  for (auto _ : state) {
    uint16_t port = bench::FreeUdpPort();
    bench::ServerProcess server = bench::ServerProcess::Start(port);
    if (server.pid < 0) {
      state.SkipWithError("could not start hollow-server");
      return;
    }
    const std::string address = "127.0.0.1:" + std::to_string(port);
    char hostDir[] = "/tmp/hollow-handover-XXXXXX", guestDir[] = "/tmp/hollow-handover-XXXXXX";
    if (!mkdtemp(hostDir) || !mkdtemp(guestDir)) {
      state.SkipWithError("no data folders");
      return;
    }
    test::Program host(
        "host", Game({"--headless", "--bots", "1", "--map", "0", "--mode", "1", "--guests", "1",
                      "--server", address, "--seconds", "600", "--data-dir", hostDir}));
    test::Program guest("guest",
                        Game({"--headless", "--server", address, "--scene", "Menu", "--input", "-",
                              "--seconds", "300", "--data-dir", guestDir}));
    auto fail = [&](const char* why) {
      state.SkipWithError(why);
      host.Kill(SIGKILL);
      guest.Kill(SIGKILL);
      server.Stop();
    };
    if (host.WaitFor("waits for 1 more players", 20).empty()) return fail("the bot opened no room");
    guest.Send("0 type Canvas/MainMenu/NameField Ayla\n0 click Canvas/MainMenu/PlayOnlineButton");
    if (guest.WaitFor("Joined Lobby", 20).empty()) return fail("the guest reached no lobby");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    guest.Send("0 click Canvas/RoomBrowser/List/Scroll/Content/RoomEntry");
    if (guest.WaitFor("odadayız", 20).empty()) return fail("the guest got into no room");
    guest.Send("0 click Canvas/RoomView/Players/List/PlayerEntry2/ReadyButton");
    if (guest.WaitFor("GameStarted durumu: True", 60).empty()) return fail("day 1 never came");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    auto before = Monster(guest);
    for (Clock::time_point start = Clock::now(); before && SecondsSince(start) < 20;) {
      auto now = Monster(guest);
      if (now && Moved(*now, *before) > 0.05) break;
      before = now;
    }
    if (!before) return fail("the guest sees no monster");

    host.Kill(SIGKILL);
    Clock::time_point killed = Clock::now();
    std::optional<double> told, moving;
    std::optional<std::pair<double, double>> last;
    while (!moving && SecondsSince(killed) < 15) {
      auto now = Monster(guest);
      if (!now) break;
      if (!told && guest.Saw("ONPLAYERLEFTSS")) told = SecondsSince(killed);
      if (told && last && Moved(*now, *last) > 0.02) moving = SecondsSince(killed);
      last = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    guest.Kill(SIGTERM);
    server.Stop();
    std::filesystem::remove_all(hostDir);
    std::filesystem::remove_all(guestDir);
    if (!told || !moving) {
      state.SkipWithError("the monster did not move again on the new host");
      return;
    }
    state.counters["kill_to_host_left_ms"] = *told * 1000;
    state.counters["host_left_to_moving_ms"] = (*moving - *told) * 1000;
    state.counters["kill_to_moving_ms"] = *moving * 1000;
  }
}

BENCHMARK(BM_HostKilledToMonsterMoving)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace hollow::net

BENCHMARK_MAIN();
