// Loopback ping through the room service a game starts for itself, while that game
// is held at 5 frames a second (hollow --max-fps 5), beside the same ping through a
// dedicated hollow-server. A probe client of this process pings 200 times, 20 ms
// apart, reading the answers as they come, so the figures are what the service adds.
//
// Counters: p50_ms, p90_ms, max_ms (round trips).
//
// Recorded on the development machine (loopback, 15 cores, load average about 5), four
// runs, each of 200 pings:
//   dedicated hollow-server   p50 0.14-0.18 ms  p90 0.19-0.23 ms  max 0.32-0.59 ms
//   started by a game, 5 fps  p50 0.12-0.16 ms  p90 0.14-0.20 ms  max 0.23-0.42 ms
// The two are the same: the game's frames no longer carry the service. (Pumped once per
// frame inside the game, as it was, an answer waited for the next frame: up to 200 ms
// at 5 frames a second.)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"
#include "apps/PingProbe.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

namespace hollow::net {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPings = 200;

// Round trips in milliseconds of `kPings` pings to the service on `port`; empty when
// it could not be reached.
std::vector<double> Pings(uint16_t port) {
  return test::ProbePings(port, kPings, 20);
}

void Report(benchmark::State& state, std::vector<double> pings) {
  if (pings.size() < static_cast<size_t>(kPings)) {
    state.SkipWithError("the service did not answer every ping");
    return;
  }
  std::sort(pings.begin(), pings.end());
  state.counters["p50_ms"] = pings[pings.size() / 2];
  state.counters["p90_ms"] = pings[pings.size() * 9 / 10];
  state.counters["max_ms"] = pings.back();
}

void BM_PingDedicated(benchmark::State& state) {
  for (auto _ : state) {
    uint16_t port = bench::FreeUdpPort();
    bench::ServerProcess server = bench::ServerProcess::Start(port);
    if (server.pid < 0) {
      state.SkipWithError("hollow-server did not start");
      return;
    }
    Report(state, Pings(port));
    server.Stop();
  }
}

// hollow at 5 frames a second on the menu, driven through its standard input into the
// lobby; it starts the service on `port` itself.
struct SlowGame {
  pid_t pid = -1;
  int in = -1;
  int out = -1;

  bool Start(uint16_t port, const std::filesystem::path& data) {
    {
      Log log;
      Prefs prefs = Prefs::Open(data / Prefs::kFileName, log);
      prefs.SetInt("ServerPort", port);
      prefs.SetInt("ServiceEmptySeconds", 2);
    }
    std::string game = bench::ServerPath();
    game = game.substr(0, game.rfind('/')) + "/hollow";
    int toGame[2], fromGame[2];
    if (pipe(toGame) != 0 || pipe(fromGame) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(toGame[0], 0);
      dup2(fromGame[1], 1);
      dup2(fromGame[1], 2);
      close(toGame[1]);
      close(fromGame[0]);
      execl(game.c_str(), "hollow", "--headless", "--scene", "Menu", "--input", "-", "--seconds",
            "600", "--max-fps", "5", "--data-dir", data.c_str(), nullptr);
      _exit(127);
    }
    close(toGame[0]);
    close(fromGame[1]);
    in = toGame[1];
    out = fromGame[0];
    std::string go =
        "0 type Canvas/MainMenu/NameField Ayla\n0 click Canvas/MainMenu/PlayOnlineButton\n";
    if (write(in, go.data(), go.size()) != static_cast<ssize_t>(go.size())) return false;
    Clock::time_point until = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < until)
      if (bench::ReadLine(out, 1).find("Joined Lobby") != std::string::npos) return true;
    return false;
  }
  ~SlowGame() {
    if (in >= 0) close(in);  // the game ends once its input has
    if (pid > 0) {
      char buf[4096];
      while (read(out, buf, sizeof buf) > 0) {
      }
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }
};

void BM_PingServiceOfAGameAtFiveFps(benchmark::State& state) {
  for (auto _ : state) {
    char dir[] = "/tmp/hollow-service-bench-XXXXXX";
    if (!mkdtemp(dir)) {
      state.SkipWithError("no temporary folder");
      return;
    }
    uint16_t port = bench::FreeUdpPort();
    {
      SlowGame game;
      if (!game.Start(port, dir)) {
        state.SkipWithError("the game did not reach the lobby");
      } else {
        Report(state, Pings(port));
      }
    }
    std::filesystem::remove_all(dir);
  }
}

BENCHMARK(BM_PingDedicated)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PingServiceOfAGameAtFiveFps)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hollow::net

BENCHMARK_MAIN();
