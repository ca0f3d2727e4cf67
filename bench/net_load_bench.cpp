// Load through the real hollow-server on loopback: R rooms of 4 clients, each client
// streaming its transform 15 times a second and sending 2 remote calls a second. The
// clients run in child processes (up to 8); this process starts the server and reads
// its memory and CPU time.
//
// Counters: ccu (clients still in their rooms at the end), relayed_per_s (messages the
// clients received per second), latency_p50_ms / latency_p99_ms (send to receipt through
// the server), server_kb_per_player (resident memory added per connected player),
// server_cores (the server's CPU time over the run's wall time) and
// relayed_per_s_per_core.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/RoomConnection.h"

namespace hollow::net {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPlayersPerRoom = 4;
constexpr double kStreamHz = 15;
constexpr double kCallsHz = 2;
constexpr double kRunSeconds = 6;

using bench::CpuSeconds;
using bench::FreeUdpPort;
using bench::ReadLine;
using bench::ResidentKb;
using bench::ServerPath;

int32_t MicrosSince(Clock::time_point start) {
  return static_cast<int32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
}

struct Player {
  std::unique_ptr<RoomConnection> conn;
  std::string room;
  bool creator = false;
  double nextStream = 0;
  double nextCall = 0;
  double nextTry = 0;
};

/// One client process: sets its rooms up, reports "ready", runs the load, reports its
/// figures and writes its latency samples (microseconds) to `samplesPath`.
int RunClients(int firstRoom, int rooms, uint16_t port, int out, const std::string& samplesPath) {
  auto start = Clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  std::vector<Player> players;
  for (int r = 0; r < rooms; ++r) {
    for (int i = 0; i < kPlayersPerRoom; ++i) {
      Player p;
      p.conn = std::make_unique<RoomConnection>(
          std::make_unique<EnetClientTransport>("127.0.0.1", port));
      p.room = "room-" + std::to_string(firstRoom + r);
      p.creator = i == 0;
      p.conn->Connect("1.0", "p" + std::to_string(r) + "-" + std::to_string(i));
      players.push_back(std::move(p));
    }
  }
  std::vector<int32_t> latencies;
  long received = 0;
  auto pump = [&](bool measure) {
    int32_t now = MicrosSince(start);
    for (auto& p : players) {
      p.conn->Poll(0);
      NetEvent e;
      while (p.conn->NextEvent(e)) {
        const ValueList* values = nullptr;
        if (auto* s = std::get_if<SerializationEvent>(&e)) values = &s->values;
        if (auto* c = std::get_if<RpcReceivedEvent>(&e)) values = &c->args;
        if (!values || values->empty() || !measure) continue;
        ++received;
        if (auto* sent = (*values)[0].asInt()) latencies.push_back(now - *sent);
      }
    }
  };

  // Set-up: everybody connected, creators in their rooms, then the others join.
  double deadline = seconds() + 30;
  auto everyone = [&](auto pred) { return std::all_of(players.begin(), players.end(), pred); };
  while (seconds() < deadline && !everyone([](auto& p) { return p.conn->inRoom(); })) {
    for (auto& p : players) {
      ConnectionState s = p.conn->state();
      if (s == ConnectionState::ConnectedToMaster && seconds() >= p.nextTry) {
        p.nextTry = seconds() + 0.05;
        if (p.creator) {
          RoomOptions o;
          o.maxPlayers = kPlayersPerRoom;
          p.conn->CreateRoom(p.room, o);
        } else {
          p.conn->JoinRoom(p.room);
        }
      }
      p.conn->Flush();
    }
    pump(false);
    usleep(2000);
  }
  // Joins race the creates; a refused join is simply tried again above.
  size_t inRooms =
      std::count_if(players.begin(), players.end(), [](auto& p) { return p.conn->inRoom(); });
  dprintf(out, "ready %zu\n", inRooms);

  double begin = seconds();
  for (size_t i = 0; i < players.size(); ++i) {
    players[i].nextStream = begin + (i % 15) / (kStreamHz * 15);
    players[i].nextCall = begin + (i % 10) / (kCallsHz * 10);
  }
  while (seconds() < begin + kRunSeconds) {
    double t = seconds();
    for (auto& p : players) {
      if (!p.conn->inRoom()) continue;
      int32_t view = p.conn->localActor() * kViewIdsPerActor + 1;
      if (t >= p.nextStream) {
        p.nextStream += 1 / kStreamHz;
        p.conn->Serialize(
            view, {Value(MicrosSince(start)), Value(Vec3{1, 2, 3}), Value(Quat{1, 0, 0, 0})});
      }
      if (t >= p.nextCall) {
        p.nextCall += 1 / kCallsHz;
        p.conn->Rpc(view, "PlayEmoteSound", {Value(MicrosSince(start)), Value(int32_t{3})},
                    RpcTarget::All);
      }
      p.conn->Flush();
    }
    pump(true);
    usleep(1000);
  }
  double elapsed = seconds() - begin;
  size_t held =
      std::count_if(players.begin(), players.end(), [](auto& p) { return p.conn->inRoom(); });
  std::ofstream(samplesPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(latencies.data()),
             static_cast<std::streamsize>(latencies.size() * sizeof(int32_t)));
  dprintf(out, "done %zu %.1f\n", held, received / elapsed);
  for (auto& p : players) p.conn->Disconnect();
  return 0;
}

void BM_RoomsThroughServer(benchmark::State& state) {
  int rooms = static_cast<int>(state.range(0));
  for (auto _ : state) {
    uint16_t port = FreeUdpPort();
    std::string portText = std::to_string(port);
    std::string server = ServerPath();
    int serverErr[2];
    if (pipe(serverErr) != 0) {
      state.SkipWithError("pipe failed");
      return;
    }
    pid_t serverPid = fork();
    if (serverPid == 0) {
      dup2(serverErr[1], STDERR_FILENO);
      close(serverErr[0]);
      close(serverErr[1]);
      // Every client comes from this machine's one address: lift the limits per address.
      execl(server.c_str(), "hollow-server", "--port", portText.c_str(), "--max-peers-per-address",
            "4000", "--address-joins-per-second", "100000", "--address-join-burst", "100000",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(serverErr[1]);
    if (ReadLine(serverErr[0], 5).find("listening") == std::string::npos) {
      kill(serverPid, SIGKILL);
      waitpid(serverPid, nullptr, 0);
      state.SkipWithError(("could not start " + server).c_str());
      return;
    }
    // The server logs every join; drain its output so it never blocks on the pipe.
    pid_t drain = fork();
    if (drain == 0) {
      char buf[4096];
      while (read(serverErr[0], buf, sizeof buf) > 0) {
      }
      _exit(0);
    }
    close(serverErr[0]);
    long idleKb = ResidentKb(serverPid);

    // Several client processes, so that the load generator is not what limits the
    // figures; each takes a share of the rooms.
    const int processes = std::clamp(rooms / 100, 1, 8);
    struct Child {
      pid_t pid;
      int fd;
      std::string samples;
    };
    std::vector<Child> children;
    for (int k = 0; k < processes; ++k) {
      int first = rooms * k / processes, last = rooms * (k + 1) / processes;
      int results[2];
      if (pipe(results) != 0) {
        state.SkipWithError("pipe failed");
        return;
      }
      std::string samples =
          "/tmp/hollow-load-" + std::to_string(getpid()) + "-" + std::to_string(k) + ".bin";
      pid_t pid = fork();
      if (pid == 0) {
        close(results[0]);
        _exit(RunClients(first, last - first, port, results[1], samples));
      }
      close(results[1]);
      children.push_back({pid, results[0], samples});
    }
    std::string ready;
    for (auto& c : children) ready += ReadLine(c.fd, 40) + "; ";
    double cpuBefore = CpuSeconds(serverPid);
    auto wallBefore = Clock::now();
    usleep(static_cast<useconds_t>(kRunSeconds / 2 * 1e6));
    long loadedKb = ResidentKb(serverPid);
    size_t held = 0;
    double relayed = 0;
    bool reported = true;
    std::string done;
    for (auto& c : children) {
      std::string line = ReadLine(c.fd, kRunSeconds + 20);
      done += line + "; ";
      size_t h = 0;
      double r = 0;
      if (std::sscanf(line.c_str(), "done %zu %lf", &h, &r) != 2) reported = false;
      held += h;
      relayed += r;
    }
    double serverCpu = CpuSeconds(serverPid) - cpuBefore;
    double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    std::vector<int32_t> latencies;
    for (auto& c : children) {
      close(c.fd);
      waitpid(c.pid, nullptr, 0);
      std::ifstream in(c.samples, std::ios::binary);
      int32_t v;
      while (in.read(reinterpret_cast<char*>(&v), sizeof v)) latencies.push_back(v);
      std::remove(c.samples.c_str());
    }
    kill(serverPid, SIGTERM);
    int status = 0;
    waitpid(serverPid, &status, 0);
    waitpid(drain, nullptr, 0);

    if (!reported) {
      state.SkipWithError(("the clients did not report: '" + ready + "' '" + done + "'").c_str());
      return;
    }
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double q) {
      if (latencies.empty()) return -1.0;
      return latencies[static_cast<size_t>(q * static_cast<double>(latencies.size() - 1))] / 1000.0;
    };
    double p50 = pct(0.5), p99 = pct(0.99);
    double cores = wall > 0 ? serverCpu / wall : 0;
    int players = rooms * kPlayersPerRoom;
    state.counters["ccu"] = static_cast<double>(held);
    state.counters["relayed_per_s"] = relayed;
    state.counters["latency_p50_ms"] = p50;
    state.counters["latency_p99_ms"] = p99;
    state.counters["server_kb_per_player"] =
        static_cast<double>(loadedKb - idleKb) / std::max(players, 1);
    state.counters["server_exit"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    state.counters["server_cores"] = cores;
    state.counters["relayed_per_s_per_core"] = cores > 0 ? relayed / cores : 0;
  }
}

BENCHMARK(BM_RoomsThroughServer)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace hollow::net

BENCHMARK_MAIN();
