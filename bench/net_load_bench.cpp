// Load through the real hollow-server on loopback, side by side with a minimal relay
// written directly on ENet (the cost of the transport alone), in the same invocation
// and under the same load: rooms of 4 clients, each client streaming its transform 15
// times a second (unreliable) and sending 2 remote calls a second, each relayed to
// the other 3.
//
// Each run is honest about concurrency: the client processes set their rooms up,
// retrying failed connects, then wait at a barrier; all start their load at the same
// moment and count what arrives in one common window, while this process reads the
// server's CPU time and memory over that window. One room of the run is a probe: its
// process polls without sleeping, so its latencies are what the server adds.
//
//   net_load_bench                 a short run (10, 100 and 200 rooms)
//   net_load_bench --full          the sweep from 10 to 1,000 rooms
//   --rooms 10,200                 the sizes to run
//   --window S                     seconds of the measurement window
//   --server hollow|raw|both       which servers to run
//   --send-interval MS             passed to hollow-server (0 sends at once)
//   --repeat N                     run each size N times, the two servers taking turns
//                                  to go first, and print the medians (and the range of
//                                  hollow/raw): one run of a small size is mostly noise
//   --shards 1,2,4,8               run the Hollow sweep once per shard count (N > 1 runs
//                                  hollow-server --shards N; room r's players connect to
//                                  shard r % N and are moved to the shard that holds it)
//   -- ARGS...                     more flags for hollow-server

#include <enet/enet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/Protocol.h"
#include "platform/net/RoomConnection.h"

namespace hollow::net {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPlayersPerRoom = 4;
constexpr double kStreamHz = 15;
constexpr double kCallsHz = 2;
constexpr double kWarmupSeconds = 1;
/// Hollow's limit on connected peers; the largest run fills it.
constexpr int kMaxPlayers = 4000;

using bench::FreeUdpPort;
using bench::ReadLine;
using bench::ResidentKb;

/// Seconds on the machine's monotonic clock, the same in every process.
double Now() {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

/// Microseconds on the same clock, as the clients stamp what they send (wraps; only
/// differences of a few seconds are taken).
int32_t NowMicros() {
  return static_cast<int32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
          .count());
}

/// CPU seconds the process's main thread has run, to the nanosecond (both servers
/// are one thread); the tick count of /proc/PID/stat is too coarse for a short window.
double CpuSeconds(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  if (!(f >> ns)) return bench::CpuSeconds(pid);
  return ns / 1e9;
}

void SleepUntil(double t) {
  double d = t - Now();
  if (d > 0) usleep(static_cast<useconds_t>(d * 1e6));
}

/// A first port P with P..P+count-1 free for UDP on loopback, or 0.
uint16_t FreeUdpPorts(int count) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    uint16_t first = FreeUdpPort();
    if (first == 0 || first + count - 1 > 65535) continue;
    bool free = true;
    for (int i = 1; i < count && free; ++i) {
      int s = socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_ANY);
      addr.sin_port = htons(static_cast<uint16_t>(first + i));
      free = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      if (s >= 0) close(s);
    }
    if (free) return first;
  }
  return 0;
}

enum class ServerKind { Hollow, Raw };

const char* NameOf(ServerKind k) {
  return k == ServerKind::Hollow ? "hollow" : "raw";
}

// ---- The raw relay ----------------------------------------------------------------------

/// Every client names its room in its connect data; whatever a client sends is relayed,
/// as the one packet, on its channel to the others of its room.
[[noreturn]] void RunRawRelay(uint16_t port, size_t peers, int readyFd) {
  if (enet_initialize() != 0) _exit(2);
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  ENetHost* host = enet_host_create(&address, peers, 2, 0, 0);
  if (!host) _exit(3);
  dprintf(readyFd, "listening\n");
  close(readyFd);
  std::map<enet_uint32, std::vector<ENetPeer*>> rooms;
  for (;;) {
    ENetEvent ev;
    while (enet_host_service(host, &ev, 50) > 0) {
      switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
          ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(ev.data) + 1);
          rooms[ev.data].push_back(ev.peer);
          break;
        case ENET_EVENT_TYPE_DISCONNECT: {
          if (!ev.peer->data) break;
          auto& members =
              rooms[static_cast<enet_uint32>(reinterpret_cast<uintptr_t>(ev.peer->data) - 1)];
          std::erase(members, ev.peer);
          ev.peer->data = nullptr;
          break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
          if (ev.peer->data) {
            auto& members =
                rooms[static_cast<enet_uint32>(reinterpret_cast<uintptr_t>(ev.peer->data) - 1)];
            for (ENetPeer* other : members)
              if (other != ev.peer) enet_peer_send(other, ev.channelID, ev.packet);
          }
          if (ev.packet->referenceCount == 0) enet_packet_destroy(ev.packet);
          break;
        }
        case ENET_EVENT_TYPE_NONE:
          break;
      }
    }
  }
}

// ---- The clients ------------------------------------------------------------------------

/// Sizes of what the service relays for the load: the raw relay's clients send as much.
struct Sizes {
  size_t stream = 0;
  size_t call = 0;
};

ValueList StreamValues(int32_t stamp) {
  return {Value(stamp), Value(Vec3{1, 2, 3}), Value(Quat{1, 0, 0, 0})};
}
ValueList CallValues(int32_t stamp) {
  return {Value(stamp), Value(int32_t{3})};
}
const char* const kCallMethod = "PlayEmoteSound";

Sizes RelayedSizes() {
  Sizes s;
  std::vector<uint8_t> frame;
  std::string error;
  Encode(msg::SerializeEvent{1, 1001, StreamValues(0)}, frame, error);
  s.stream = frame.size();
  Encode(msg::RpcEvent{Stamp{1, false}, 1001, kCallMethod, CallValues(0)}, frame, error);
  s.call = frame.size();
  return s;
}

/// One client of the Hollow service.
class HollowClient {
 public:
  /// With `shards` > 1 the client connects to shard room % shards, the port after `port`.
  HollowClient(uint16_t port, int room, int index, int shards = 1)
      : port_(static_cast<uint16_t>(port + room % shards)), room_(room), index_(index) {}

  /// Connects (again after a failure), creates or joins its room. `creatorIn`: the
  /// room's creator is in it, so a join can go ahead.
  void SetUp(double t, bool creatorIn) {
    if (!conn_) {
      conn_ = std::make_unique<RoomConnection>(
          std::make_unique<EnetClientTransport>("127.0.0.1", port_));
      conn_->SetDialer([](const std::string& address) -> std::unique_ptr<ClientTransport> {
        size_t colon = address.rfind(':');
        if (colon == std::string::npos) return nullptr;
        return std::make_unique<EnetClientTransport>(
            address.substr(0, colon),
            static_cast<uint16_t>(std::atoi(address.c_str() + colon + 1)));
      });
    }
    ConnectionState s = conn_->state();
    if (s == ConnectionState::Disconnected && t >= nextTry_) {
      nextTry_ = t + 0.5;
      conn_->Connect("1.0", "p" + std::to_string(room_) + "-" + std::to_string(index_));
    } else if (s == ConnectionState::ConnectedToMaster && t >= nextTry_ &&
               (index_ == 0 || creatorIn)) {
      nextTry_ = t + 0.3;
      if (index_ == 0) {
        RoomOptions o;
        o.maxPlayers = kPlayersPerRoom;
        conn_->CreateRoom("room-" + std::to_string(room_), o);
      } else {
        conn_->JoinRoom("room-" + std::to_string(room_));
      }
    }
    conn_->Flush();
  }
  bool inRoom() const { return conn_ && conn_->inRoom(); }
  void SendStream() { conn_->Serialize(View(), StreamValues(NowMicros())); }
  void SendCall() { conn_->Rpc(View(), kCallMethod, CallValues(NowMicros()), RpcTarget::All); }
  void Flush() { conn_->Flush(); }
  /// Calls `got(stamp)` for each relayed message that arrived.
  template <class F>
  void Poll(F&& got) {
    if (!conn_) return;
    conn_->Poll(0);
    NetEvent e;
    while (conn_->NextEvent(e)) {
      const ValueList* values = nullptr;
      if (auto* s = std::get_if<SerializationEvent>(&e)) values = &s->values;
      if (auto* c = std::get_if<RpcReceivedEvent>(&e)) values = &c->args;
      if (!values || values->empty()) continue;
      if (auto* sent = (*values)[0].asInt()) got(*sent);
    }
  }
  void Close() {
    if (conn_) conn_->Disconnect();
  }

 private:
  int32_t View() const { return conn_->localActor() * kViewIdsPerActor + 1; }

  uint16_t port_;
  int room_;
  int index_;
  std::unique_ptr<RoomConnection> conn_;
  double nextTry_ = 0;
};

/// One client of the raw relay: a connection is a room membership.
class RawClient {
 public:
  RawClient(uint16_t port, int room, int, Sizes sizes) : port_(port), room_(room), sizes_(sizes) {}
  ~RawClient() {
    if (host_) enet_host_destroy(host_);
  }
  RawClient(RawClient&&) = delete;

  void SetUp(double t, bool) {
    if (!host_ && t >= nextTry_) {
      nextTry_ = t + 0.5;
      host_ = enet_host_create(nullptr, 1, 2, 0, 0);
      if (!host_) return;
      ENetAddress a{};
      enet_address_set_host_ip(&a, "127.0.0.1");
      a.port = port_;
      peer_ = enet_host_connect(host_, &a, 2, static_cast<enet_uint32>(room_));
    }
    if (host_) enet_host_flush(host_);
  }
  bool inRoom() const { return connected_; }
  void SendStream() { Send(1, sizes_.stream, ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT); }
  void SendCall() { Send(0, sizes_.call, ENET_PACKET_FLAG_RELIABLE); }
  void Flush() {
    if (host_) enet_host_flush(host_);
  }
  template <class F>
  void Poll(F&& got) {
    if (!host_) return;
    ENetEvent ev;
    while (host_ && enet_host_service(host_, &ev, 0) > 0) {
      if (ev.type == ENET_EVENT_TYPE_CONNECT) connected_ = true;
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
        // Refused or timed out: a fresh attempt later.
        connected_ = false;
        enet_host_destroy(host_);
        host_ = nullptr;
        peer_ = nullptr;
      }
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        int32_t stamp = 0;
        if (ev.packet->dataLength >= sizeof stamp) {
          std::memcpy(&stamp, ev.packet->data, sizeof stamp);
          got(stamp);
        }
        enet_packet_destroy(ev.packet);
      }
    }
  }
  void Close() {
    if (peer_ && connected_) {
      enet_peer_disconnect_now(peer_, 0);
      enet_host_flush(host_);
    }
  }

 private:
  void Send(enet_uint8 channel, size_t size, enet_uint32 flags) {
    if (!connected_) return;
    std::vector<uint8_t> bytes(size, 0);
    int32_t stamp = NowMicros();
    std::memcpy(bytes.data(), &stamp, sizeof stamp);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (enet_peer_send(peer_, channel, packet) < 0) enet_packet_destroy(packet);
  }

  uint16_t port_;
  int room_;
  Sizes sizes_;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false;
  double nextTry_ = 0;
};

/// Waits for "go START END" on `in` while keeping the connections alive.
template <class C>
bool AwaitGo(std::vector<std::unique_ptr<C>>& clients, int in, double& start, double& end) {
  std::string line;
  fcntl(in, F_SETFL, O_NONBLOCK);
  double giveUp = Now() + 120;
  while (Now() < giveUp) {
    char c;
    while (read(in, &c, 1) == 1) {
      if (c != '\n') {
        line += c;
        continue;
      }
      return std::sscanf(line.c_str(), "go %lf %lf", &start, &end) == 2;
    }
    for (auto& cl : clients) {
      cl->Poll([](int32_t) {});
      cl->Flush();
    }
    usleep(2000);
  }
  return false;
}

/// One client process: sets its rooms up, says "ready N", waits for the barrier, runs
/// the load and counts what arrives in the window; says "done HELD RECEIVED". A probe
/// process never sleeps and writes its latency samples (microseconds) to `samplesPath`.
template <class C, class... Extra>
int RunClients(int firstRoom, int rooms, bool probe, uint16_t port, int in, int out,
               const std::string& samplesPath, Extra... extra) {
  enet_initialize();
  std::vector<std::unique_ptr<C>> clients;
  for (int r = 0; r < rooms; ++r)
    for (int i = 0; i < kPlayersPerRoom; ++i)
      clients.push_back(std::make_unique<C>(port, firstRoom + r, i, extra...));

  double deadline = Now() + 60;
  auto allIn = [&] {
    return std::all_of(clients.begin(), clients.end(), [](auto& c) { return c->inRoom(); });
  };
  while (Now() < deadline && !allIn()) {
    double t = Now();
    for (size_t i = 0; i < clients.size(); ++i)
      clients[i]->SetUp(t, clients[i - i % kPlayersPerRoom]->inRoom());
    for (auto& c : clients) c->Poll([](int32_t) {});
    usleep(2000);
  }
  size_t in0 = std::count_if(clients.begin(), clients.end(), [](auto& c) { return c->inRoom(); });
  dprintf(out, "ready %zu\n", in0);
  double start = 0, end = 0;
  if (!AwaitGo(clients, in, start, end)) return 1;

  // Spread the clients' sending over the period, as real players are.
  double begin = Now();
  std::vector<double> nextStream(clients.size()), nextCall(clients.size());
  for (size_t i = 0; i < clients.size(); ++i) {
    nextStream[i] = begin + static_cast<double>(i % 15) / (kStreamHz * 15);
    nextCall[i] = begin + static_cast<double>(i % 10) / (kCallsHz * 10);
  }
  std::vector<int32_t> latencies;
  long received = 0;
  while (Now() < end) {
    double t = Now();
    bool measuring = t >= start;
    int32_t now = NowMicros();
    auto got = [&](int32_t sent) {
      if (!measuring) return;
      ++received;
      if (probe) latencies.push_back(now - sent);
    };
    for (size_t i = 0; i < clients.size(); ++i) {
      C& c = *clients[i];
      if (c.inRoom()) {
        if (t >= nextStream[i]) {
          nextStream[i] += 1 / kStreamHz;
          c.SendStream();
        }
        if (t >= nextCall[i]) {
          nextCall[i] += 1 / kCallsHz;
          c.SendCall();
        }
        c.Flush();
      }
      if (probe) {
        now = NowMicros();
        c.Poll(got);
      }
    }
    if (!probe) {
      for (auto& c : clients) c->Poll(got);
      usleep(1000);
    }
  }
  size_t held = std::count_if(clients.begin(), clients.end(), [](auto& c) { return c->inRoom(); });
  if (probe)
    std::ofstream(samplesPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(latencies.data()),
               static_cast<std::streamsize>(latencies.size() * sizeof(int32_t)));
  dprintf(out, "done %zu %ld\n", held, received);
  for (auto& c : clients) c->Close();
  return 0;
}

// ---- One run ----------------------------------------------------------------------------

struct Options {
  std::vector<int> rooms{10, 100, 200};
  double window = 3;
  bool hollow = true;
  bool raw = true;
  int sendIntervalMs = -1;  ///< -1: hollow-server's default
  int repeat = 1;           ///< runs of each size
  std::vector<std::string> serverArgs;
  std::vector<int> shardCounts{1};
  int shards = 1;  ///< of the run under way
};

struct Result {
  bool ok = false;
  std::string error;
  size_t held = 0;
  double relayedPerSecond = 0;
  double cores = 0;
  double perCore = 0;
  double p50 = -1, p99 = -1;
  double kibPerPlayer = 0;
};

/// A server started for one run; the raw relay is a child of this program.
struct Server {
  pid_t pid = -1;
  bench::ServerProcess hollow;

  void Stop() {
    if (hollow.pid > 0) {
      hollow.Stop();
    } else if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
};

Server StartServer(ServerKind kind, uint16_t port, int players, const Options& o) {
  Server s;
  if (kind == ServerKind::Hollow) {
    // Every client comes from this machine's one address: lift the limits per address.
    std::vector<std::string> args{"--max-peers-per-address",    std::to_string(kMaxPlayers),
                                  "--address-joins-per-second", "100000",
                                  "--address-join-burst",       "100000"};
    if (o.sendIntervalMs >= 0) {
      args.push_back("--send-interval");
      args.push_back(std::to_string(o.sendIntervalMs / 1000.0));
    }
    if (o.shards > 1) {
      args.push_back("--shards");
      args.push_back(std::to_string(o.shards));
    }
    args.insert(args.end(), o.serverArgs.begin(), o.serverArgs.end());
    s.hollow = bench::ServerProcess::Start(port, args);
    s.pid = s.hollow.pid;
    return s;
  }
  int ready[2];
  if (pipe(ready) != 0) return s;
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    RunRawRelay(port, static_cast<size_t>(players) + 16, ready[1]);
  }
  close(ready[1]);
  if (ReadLine(ready[0], 5).find("listening") == std::string::npos) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  } else {
    s.pid = pid;
  }
  close(ready[0]);
  return s;
}

Result Run(ServerKind kind, int rooms, const Options& o) {
  Result r;
  uint16_t port =
      kind == ServerKind::Hollow && o.shards > 1 ? FreeUdpPorts(o.shards) : FreeUdpPort();
  int players = rooms * kPlayersPerRoom;
  Server server = StartServer(kind, port, players, o);
  if (server.pid < 0) {
    r.error = std::string("could not start the ") + NameOf(kind) + " server";
    return r;
  }
  usleep(200000);
  long idleKb = ResidentKb(server.pid);
  Sizes sizes = RelayedSizes();

  // Room 0 is the probe, in a process of its own; the load rooms are shared by up to
  // ten processes, so that the load generator is not what limits the figures.
  const int loadRooms = rooms - 1;
  const int processes = std::clamp(loadRooms / 60, 1, 10);
  struct Child {
    pid_t pid;
    int in;
    int out;
    std::string samples;
    bool probe;
  };
  std::vector<Child> children;
  auto spawn = [&](int first, int count, bool probe, int k) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    std::string samples =
        "/tmp/hollow-load-" + std::to_string(getpid()) + "-" + std::to_string(k) + ".bin";
    pid_t pid = fork();
    if (pid == 0) {
      close(toChild[1]);
      close(fromChild[0]);
      for (auto& c : children) {
        close(c.in);
        close(c.out);
      }
      if (kind == ServerKind::Hollow)
        _exit(RunClients<HollowClient>(first, count, probe, port, toChild[0], fromChild[1], samples,
                                       o.shards));
      _exit(RunClients<RawClient>(first, count, probe, port, toChild[0], fromChild[1], samples,
                                  sizes));
    }
    close(toChild[0]);
    close(fromChild[1]);
    children.push_back({pid, toChild[1], fromChild[0], samples, probe});
  };
  spawn(0, 1, true, 0);
  for (int k = 0; k < processes && loadRooms > 0; ++k) {
    int first = 1 + loadRooms * k / processes, last = 1 + loadRooms * (k + 1) / processes;
    spawn(first, last - first, false, k + 1);
  }

  // The barrier: every process has its rooms; all start together.
  std::string ready;
  for (auto& c : children) ready += ReadLine(c.out, 90) + "; ";
  double go = Now() + 0.2;
  double start = go + kWarmupSeconds, end = start + o.window;
  for (auto& c : children) dprintf(c.in, "go %.6f %.6f\n", start, end);

  SleepUntil(start);
  // Shards run on threads of their own: the whole process's time counts.
  auto cpu = [&] { return o.shards > 1 ? bench::CpuSeconds(server.pid) : CpuSeconds(server.pid); };
  double cpuBefore = cpu();
  double wallBefore = Now();
  SleepUntil(start + o.window / 2);
  long loadedKb = ResidentKb(server.pid);
  SleepUntil(end);
  double serverCpu = cpu() - cpuBefore;
  double wall = Now() - wallBefore;

  bool reported = true;
  std::string done;
  long received = 0;
  for (auto& c : children) {
    std::string line = ReadLine(c.out, 20);
    done += line + "; ";
    size_t h = 0;
    long n = 0;
    if (std::sscanf(line.c_str(), "done %zu %ld", &h, &n) != 2) reported = false;
    r.held += h;
    received += n;
  }
  std::vector<int32_t> latencies;
  for (auto& c : children) {
    close(c.in);
    close(c.out);
    waitpid(c.pid, nullptr, 0);
    if (!c.probe) continue;
    std::ifstream in(c.samples, std::ios::binary);
    int32_t v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) latencies.push_back(v);
    std::remove(c.samples.c_str());
  }
  server.Stop();
  if (!reported) {
    r.error = "the clients did not report: '" + ready + "' '" + done + "'";
    return r;
  }
  std::sort(latencies.begin(), latencies.end());
  auto pct = [&](double q) {
    if (latencies.empty()) return -1.0;
    return latencies[static_cast<size_t>(q * static_cast<double>(latencies.size() - 1))] / 1000.0;
  };
  r.ok = true;
  r.p50 = pct(0.5);
  r.p99 = pct(0.99);
  r.relayedPerSecond = static_cast<double>(received) / o.window;
  r.cores = wall > 0 ? serverCpu / wall : 0;
  r.perCore = r.cores > 0 ? r.relayedPerSecond / r.cores : 0;
  r.kibPerPlayer = static_cast<double>(loadedKb - idleKb) / std::max(players, 1);
  return r;
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--full") {
      o.rooms = {10, 50, 100, 200, 300, 500, 800, 1000};
      o.window = 5;
    } else if (a == "--rooms") {
      const char* v = value();
      if (!v) return false;
      o.rooms.clear();
      for (const char* p = v; *p;) {
        char* next = nullptr;
        long n = std::strtol(p, &next, 10);
        if (next == p || n < 1 || n * kPlayersPerRoom > kMaxPlayers) return false;
        o.rooms.push_back(static_cast<int>(n));
        p = *next == ',' ? next + 1 : next;
      }
    } else if (a == "--window") {
      const char* v = value();
      if (!v || (o.window = std::atof(v)) <= 0) return false;
    } else if (a == "--server") {
      const char* v = value();
      if (!v) return false;
      o.hollow = std::strcmp(v, "raw") != 0;
      o.raw = std::strcmp(v, "hollow") != 0;
    } else if (a == "--repeat") {
      const char* v = value();
      if (!v || (o.repeat = std::atoi(v)) < 1 || o.repeat > 50) return false;
    } else if (a == "--send-interval") {
      const char* v = value();
      if (!v) return false;
      o.sendIntervalMs = std::atoi(v);
    } else if (a == "--shards") {
      const char* v = value();
      if (!v) return false;
      o.shardCounts.clear();
      for (const char* p = v; *p;) {
        char* next = nullptr;
        long n = std::strtol(p, &next, 10);
        if (next == p || n < 1 || n > 64) return false;
        o.shardCounts.push_back(static_cast<int>(n));
        p = *next == ',' ? next + 1 : next;
      }
    } else if (a == "--") {
      o.serverArgs.assign(argv + i + 1, argv + argc);
      break;
    } else {
      return false;
    }
  }
  return true;
}

int Sweep(const Options& o);

int Main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: net_load_bench [--full] [--rooms N,N...] [--window S] "
                 "[--server hollow|raw|both] [--send-interval MS] [--repeat N] [--shards N,N...] "
                 "[-- hollow-server flags]\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  std::printf("rooms of %d, %g stream updates and %g calls per player per second, window %g s%s\n",
              kPlayersPerRoom, kStreamHz, kCallsHz, o.window,
              o.sendIntervalMs >= 0
                  ? (", send interval " + std::to_string(o.sendIntervalMs) + " ms").c_str()
                  : "");
  std::printf("%6s %-7s %7s %11s %6s %12s %8s %8s %10s %12s\n", "rooms", "server", "held",
              "relayed/s", "cores", "relayed/core", "p50 ms", "p99 ms", "KiB/player", "hollow/raw");
  std::fflush(stdout);
  int failures = 0;
  for (int shards : o.shardCounts) {
    o.shards = shards;
    if (o.shardCounts.size() > 1 || shards > 1)
      std::printf("-- %d shard%s\n", shards, shards > 1 ? "s" : "");
    failures += Sweep(o);
  }
  return failures == 0 ? 0 : 1;
}

/// The median of `values` (the mean of the middle two for an even count); 0 for none.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintRow(int rooms, const char* name, const Result& r, const std::string& ratio) {
  std::printf("%6d %-7s %7zu %11.0f %6.2f %12.0f %8.2f %8.2f %10.1f %12s\n", rooms, name, r.held,
              r.relayedPerSecond, r.cores, r.perCore, r.p50, r.p99, r.kibPerPlayer, ratio.c_str());
  std::fflush(stdout);
}

/// Each field the median over the runs (held: the least any run held).
Result MedianOf(const std::vector<Result>& runs) {
  Result m;
  m.ok = !runs.empty();
  m.held = runs.empty() ? 0 : runs.front().held;
  std::vector<double> relayed, cores, perCore, p50, p99, kib;
  for (const Result& r : runs) {
    m.held = std::min(m.held, r.held);
    relayed.push_back(r.relayedPerSecond);
    cores.push_back(r.cores);
    perCore.push_back(r.perCore);
    p50.push_back(r.p50);
    p99.push_back(r.p99);
    kib.push_back(r.kibPerPlayer);
  }
  m.relayedPerSecond = Median(relayed);
  m.cores = Median(cores);
  m.perCore = Median(perCore);
  m.p50 = Median(p50);
  m.p99 = Median(p99);
  m.kibPerPlayer = Median(kib);
  return m;
}

int Sweep(const Options& o) {
  int failures = 0;
  size_t bestHeld = 0;
  double bestRelayed = 0;
  for (int rooms : o.rooms) {
    std::vector<Result> runs[2];
    std::vector<double> ratios;
    bool ran[2] = {o.hollow, o.raw};
    for (int rep = 0; rep < o.repeat; ++rep) {
      Result results[2];
      // Taking turns to go first, so that a machine getting busier favours neither.
      for (int turn = 0; turn < 2; ++turn) {
        int k = rep % 2 == 0 ? turn : 1 - turn;
        if (!ran[k]) continue;
        ServerKind kind = k == 0 ? ServerKind::Hollow : ServerKind::Raw;
        results[k] = Run(kind, rooms, o);
        if (!results[k].ok) {
          ++failures;
          std::printf("%6d %-7s %s\n", rooms, NameOf(kind), results[k].error.c_str());
          continue;
        }
        runs[k].push_back(results[k]);
      }
      std::string ratio;
      if (results[0].ok && results[1].ok && results[1].perCore > 0) {
        ratios.push_back(results[0].perCore / results[1].perCore);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", ratios.back());
        ratio = buf;
      }
      for (int k = 0; k < 2; ++k)
        if (results[k].ok)
          PrintRow(rooms, NameOf(k == 0 ? ServerKind::Hollow : ServerKind::Raw), results[k],
                   k == 1 ? ratio : "");
      const Result& h = results[0];
      if (h.ok && h.p99 >= 0 && h.p99 < 2 && h.held > bestHeld) {
        bestHeld = h.held;
        bestRelayed = h.relayedPerSecond;
      }
    }
    if (o.repeat < 2) continue;
    std::string range;
    if (!ratios.empty()) {
      char buf[64];
      auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
      std::snprintf(buf, sizeof buf, "%.2f (%.2f-%.2f)", Median(ratios), *lo, *hi);
      range = buf;
    }
    for (int k = 0; k < 2; ++k)
      if (!runs[k].empty())
        PrintRow(rooms, k == 0 ? "hollow~" : "raw~", MedianOf(runs[k]), k == 1 ? range : "");
  }
  if (o.hollow)
    std::printf("shards %d: %zu players held with the probe's p99 under 2 ms, %.0f relayed/s\n",
                o.shards, bestHeld, bestRelayed);
  if (o.repeat > 1)
    std::printf("~: the median of %d runs; hollow/raw the median of the runs' ratios (range)\n",
                o.repeat);
  std::fflush(stdout);
  return failures;
}

}  // namespace
}  // namespace hollow::net

int main(int argc, char** argv) {
  return hollow::net::Main(argc, argv);
}
