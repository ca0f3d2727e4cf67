// From a server's kill to the message on the player's screen: the real hollow-server on
// loopback, one headless game in its lobby (`--server`), the server killed with SIGKILL,
// and the time until the game's link-loss panel says so (the log line it writes as it
// opens). Each iteration is one kill; the iteration time is that delay.
//
// Counters: kill_to_message_s (mean), kill_to_message_max_s.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"
#include "apps/Program.h"

namespace hollow::net {
namespace {

using test::Clock;

/// A headless game in the lobby of the service on `port`, reading a script from its
/// standard input.
std::vector<std::string> GameArgs(uint16_t port, const std::string& dataDir) {
  std::string self = bench::ServerPath();
  return {self.substr(0, self.rfind('/')) + "/hollow",
          "--headless",
          "--server",
          "127.0.0.1:" + std::to_string(port),
          "--scene",
          "Menu",
          "--input",
          "-",
          "--seconds",
          "60",
          "--data-dir",
          dataDir};
}

void BM_ServerKillToMessage(benchmark::State& state) {
  std::vector<double> delays;
  const std::string dataDir = "/tmp/hollow-linkloss-bench-" + std::to_string(getpid());
  for (auto _ : state) {
    const uint16_t port = bench::FreeUdpPort();
    bench::ServerProcess server = bench::ServerProcess::Start(port);
    if (server.pid < 0) {
      state.SkipWithError("could not start hollow-server");
      return;
    }
    test::Program game("game", GameArgs(port, dataDir));
    game.Send("0 type Canvas/MainMenu/NameField Ayla\n0 click Canvas/MainMenu/PlayOnlineButton");
    if (game.WaitFor("Joined Lobby", 30).empty()) {
      server.Stop();
      state.SkipWithError("the game did not reach the lobby");
      return;
    }
    // A moment in the lobby, as a player would be, before the server dies.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(server.pid, SIGKILL);
    Clock::time_point killed = Clock::now();
    const bool told = !game.WaitFor("link lost: Connection to the room service lost", 20).empty();
    const double delay = std::chrono::duration<double>(Clock::now() - killed).count();
    server.Stop();
    game.Kill();
    if (!told) {
      state.SkipWithError("no message within 20 s");
      return;
    }
    delays.push_back(delay);
    state.SetIterationTime(delay);
  }
  std::string rm = "rm -rf " + dataDir;
  if (std::system(rm.c_str()) != 0) state.SkipWithError("could not remove the data folder");
  if (delays.empty()) return;
  double sum = 0;
  for (double d : delays) sum += d;
  state.counters["kill_to_message_s"] = sum / static_cast<double>(delays.size());
  state.counters["kill_to_message_max_s"] = *std::max_element(delays.begin(), delays.end());
}

BENCHMARK(BM_ServerKillToMessage)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace hollow::net

BENCHMARK_MAIN();
