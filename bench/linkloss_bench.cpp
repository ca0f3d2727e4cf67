// From a server's kill to the message on the player's screen: the real hollow-server on
// loopback, one headless game in its lobby (`--server`), the server killed with SIGKILL,
// and the time until the game's link-loss panel says so (the log line it writes as it
// opens). Each iteration is one kill; the iteration time is that delay.
//
// Counters: kill_to_message_s (mean), kill_to_message_max_s.

#include <benchmark/benchmark.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"

namespace hollow::net {
namespace {

using Clock = std::chrono::steady_clock;

/// A headless game reading a script from its standard input; its output is read here.
struct Game {
  pid_t pid = -1;
  int in = -1, out = -1;

  static Game Start(uint16_t port, const std::string& dataDir) {
    Game g;
    int toGame[2], fromGame[2];
    if (pipe(toGame) != 0 || pipe(fromGame) != 0) return g;
    std::string self = bench::ServerPath();
    std::string game = self.substr(0, self.rfind('/')) + "/hollow";
    std::vector<std::string> args{
        game,        "--headless", "--server",   "127.0.0.1:" + std::to_string(port),
        "--scene",   "Menu",       "--input",    "-",
        "--seconds", "60",         "--data-dir", dataDir};
    g.pid = fork();
    if (g.pid == 0) {
      dup2(toGame[0], STDIN_FILENO);
      dup2(fromGame[1], STDOUT_FILENO);
      dup2(fromGame[1], STDERR_FILENO);
      close(toGame[1]);
      close(fromGame[0]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(game.c_str(), argv.data());
      _exit(127);
    }
    close(toGame[0]);
    close(fromGame[1]);
    g.in = toGame[1];
    g.out = fromGame[0];
    return g;
  }
  void Send(const std::string& lines) {
    std::string text = lines + "\n";
    if (write(in, text.data(), text.size()) < 0) return;
  }
  /// Reads lines until one holds `needle`; false when none came in `seconds`.
  bool WaitFor(const std::string& needle, double seconds) {
    Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(seconds));
    while (Clock::now() < until) {
      double left = std::chrono::duration<double>(until - Clock::now()).count();
      if (bench::ReadLine(out, left).find(needle) != std::string::npos) return true;
    }
    return false;
  }
  void Stop() {
    if (pid < 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(in);
    close(out);
    pid = -1;
  }
};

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
    Game game = Game::Start(port, dataDir);
    game.Send("0 type Canvas/MainMenu/NameField Ayla\n0 click Canvas/MainMenu/PlayOnlineButton");
    if (!game.WaitFor("Joined Lobby", 30)) {
      game.Stop();
      server.Stop();
      state.SkipWithError("the game did not reach the lobby");
      return;
    }
    // A moment in the lobby, as a player would be, before the server dies.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(server.pid, SIGKILL);
    Clock::time_point killed = Clock::now();
    const bool told = game.WaitFor("link lost: Connection to the room service lost", 20);
    const double delay = std::chrono::duration<double>(Clock::now() - killed).count();
    server.Stop();
    game.Stop();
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
