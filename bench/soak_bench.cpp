// The attacks a hostile client can make on hollow-server, each run beside a probe room
// on loopback. The server is the real one; the attacker is one child process sending
// from 127.0.0.2 (one address, as one attacker on the internet would be); the probe is
// two players from 127.0.0.1 in room "probe", one calling the other 200 times a second.
//
// Counters: probe_p50_ms / probe_p99_ms (call to receipt through the server while the
// attack runs), probe_lost (calls that never arrived), server_rss_mb (the server's
// highest resident size during the attack), late_join_ok (a third player still gets into
// the probe room at the end), attacker_ops (operations the attacker sent) and
// attacker_refused (the answers that refused one), attacker_dropped (its connections
// the server refused or ended) and password_checks (guesses the server checked).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/RoomConnection.h"

namespace hollow::net {
namespace {

using Clock = std::chrono::steady_clock;
using bench::ReadLine;

constexpr double kRunSeconds = 5;
constexpr double kProbeHz = 200;
constexpr const char* kAttackerAddress = "127.0.0.2";
constexpr int kConnections = 8;  // what the service lets one address hold

enum class Attack {
  None,
  JoinReplay,        // joins and leaves a room whose event cache is full
  LobbyReentry,      // re-enters the lobby over and over, rooms with large listings about
  Slots,             // opens connections as fast as it can
  BigMessages,       // 16 KiB calls at the message rate, to a room of its own
  RoomChurn,         // creates full rooms and closes them
  PasswordGuessing,  // guesses the password of a locked room
  Spawns,            // joins the probe room and spawns copies of the player
};

const char* Name(Attack a) {
  switch (a) {
    case Attack::None:
      return "none";
    case Attack::JoinReplay:
      return "join_replay";
    case Attack::LobbyReentry:
      return "lobby_reentry";
    case Attack::Slots:
      return "slots";
    case Attack::BigMessages:
      return "big_messages";
    case Attack::RoomChurn:
      return "room_churn";
    case Attack::PasswordGuessing:
      return "password_guessing";
    case Attack::Spawns:
      return "spawns";
  }
  return "?";
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::unique_ptr<RoomConnection> Client(uint16_t port, const std::string& nickname,
                                       const char* from) {
  auto transport = std::make_unique<EnetClientTransport>("127.0.0.1", port, 5000);
  if (from) transport->BindTo(from);
  auto c = std::make_unique<RoomConnection>(std::move(transport));
  c->Connect("1.0", nickname);
  return c;
}

/// Polls `c`, counting refusals, wrong passwords and disconnections; returns the events.
std::vector<NetEvent> Pump(RoomConnection& c, long& refused, long* dropped = nullptr,
                           long* wrongPasswords = nullptr) {
  c.Flush();
  c.Poll(0);
  std::vector<NetEvent> events;
  NetEvent e;
  while (c.NextEvent(e)) {
    if (std::holds_alternative<RefusedEvent>(e) || std::holds_alternative<JoinFailedEvent>(e) ||
        std::holds_alternative<CreateFailedEvent>(e))
      ++refused;
    if (auto* f = std::get_if<JoinFailedEvent>(&e);
        f && wrongPasswords && f->code == ErrorCode::WrongPassword)
      ++*wrongPasswords;
    if (dropped && (std::holds_alternative<DisconnectedEvent>(e) ||
                    std::holds_alternative<ConnectionFailedEvent>(e)))
      ++*dropped;
    events.push_back(std::move(e));
  }
  return events;
}

/// A client that sends protocol frames without waiting for answers, as an attacker's
/// own program would. It reads once a second only (so what it is sent piles up on the
/// server's side), and opens again when it is let go.
class RawBot {
 public:
  RawBot(uint16_t port, std::string nickname) : port_(port), nickname_(std::move(nickname)) {
    Open();
  }
  template <class M>
  void Send(const M& message) {
    if (!connected_) return;
    std::vector<uint8_t> frame;
    std::string error;
    if (Encode(message, frame, error)) transport_->Send(ChannelFor(M::kKind), frame);
  }
  bool ready() const { return connected_; }
  /// Sends what is queued; reads when a second has passed. Counts the times it was let go.
  void Pump(long& dropped) {
    transport_->Flush();
    double now = transport_->NowSeconds();
    if (connected_ && now - lastRead_ < 1) return;
    lastRead_ = now;
    std::vector<TransportEvent> events;
    transport_->Poll(0, events);
    for (const auto& e : events) {
      if (e.type == TransportEvent::Type::Connected) {
        connected_ = true;
        Send(msg::Hello{"1.0", nickname_});
      } else if (e.type == TransportEvent::Type::Disconnected) {
        ++dropped;
        Open();
        return;
      }
    }
  }

 private:
  void Open() {
    transport_ = std::make_unique<EnetClientTransport>("127.0.0.1", port_, 5000);
    transport_->BindTo(kAttackerAddress);
    connected_ = false;
    transport_->Open();
  }
  uint16_t port_;
  std::string nickname_;
  std::unique_ptr<EnetClientTransport> transport_;
  bool connected_ = false;
  double lastRead_ = 0;
};

/// The attacker: sets up, writes "ready", attacks for kRunSeconds and a little more,
/// writes "done <ops> <refused> <dropped>".
int RunAttacker(Attack attack, uint16_t port, int out) {
  auto start = Clock::now();
  std::vector<std::unique_ptr<RoomConnection>> conns;
  long ops = 0, refused = 0, dropped = 0, wrongPasswords = 0;
  auto nick = [](int i) { return "bot" + std::to_string(i); };
  auto connectAll = [&](int n) {
    for (int i = static_cast<int>(conns.size()); i < n; ++i)
      conns.push_back(Client(port, nick(i), kAttackerAddress));
  };
  std::unique_ptr<RawBot> bot;
  auto pumpAll = [&] {
    for (auto& c : conns) Pump(*c, refused, &dropped, &wrongPasswords);
    if (bot) bot->Pump(dropped);
  };
  auto waitFor = [&](auto done, double seconds) {
    double until = SecondsSince(start) + seconds;
    while (!done() && SecondsSince(start) < until) {
      pumpAll();
      usleep(1000);
    }
  };
  auto allIn = [&](int from, int to) {
    return [&, from, to] {
      for (int i = from; i < to; ++i)
        if (!conns[i]->inRoom()) return false;
      return true;
    };
  };
  auto connected = [&] {
    for (auto& c : conns)
      if (c->state() != ConnectionState::ConnectedToMaster) return false;
    return true;
  };
  // A payload of `bytes`, paced under the service's byte budget while setting up.
  auto fillCache = [&](int from, int to, int calls, size_t bytes) {
    for (int n = 0; n < calls; ++n) {
      RoomConnection& c = *conns[from + n % (to - from)];
      c.Rpc(5, "Note", {Value(std::string(bytes, 'n'))}, RpcTarget::AllBuffered);
      if (n % (to - from) == to - from - 1) {
        double until = SecondsSince(start) + 0.08;
        while (SecondsSince(start) < until) {
          pumpAll();
          usleep(1000);
        }
      }
    }
  };

  std::string target = "big";
  switch (attack) {
    case Attack::JoinReplay: {
      connectAll(kConnections - 1);
      waitFor(connected, 10);
      conns[0]->CreateRoom(target, {});
      waitFor(allIn(0, 1), 5);
      for (int i = 1; i < kConnections - 1; ++i) conns[i]->JoinRoom(target);
      waitFor(allIn(0, kConnections - 1), 5);
      fillCache(0, kConnections - 1, 128, 8000);  // about 1 MiB
      break;
    }
    case Attack::LobbyReentry:
      connectAll(kConnections - 1);
      waitFor(connected, 10);
      for (int i = 0; i < kConnections - 1; ++i) {
        RoomOptions o;
        o.customProperties = {{"map", Value(std::string(480, 'm'))},
                              {"notes", Value(std::string(7000, 'x'))}};
        o.lobbyKeys = {"map"};
        conns[i]->CreateRoom("listed-" + std::to_string(i), o);
      }
      waitFor(allIn(0, kConnections - 1), 5);
      target = "listed-0";
      break;
    case Attack::BigMessages:
      connectAll(kConnections);
      waitFor(connected, 10);
      conns[0]->CreateRoom("flood", {});
      waitFor(allIn(0, 1), 5);
      for (int i = 1; i < kConnections; ++i) conns[i]->JoinRoom("flood");
      waitFor(allIn(0, kConnections), 5);
      break;
    case Attack::PasswordGuessing:
    case Attack::RoomChurn:
      connectAll(kConnections);
      waitFor(connected, 10);
      break;
    case Attack::Spawns:
      connectAll(1);
      waitFor(connected, 10);
      conns[0]->JoinRoom("probe");
      waitFor(allIn(0, 1), 5);
      break;
    case Attack::Slots:
    case Attack::None:
      break;
  }
  if (attack == Attack::JoinReplay || attack == Attack::LobbyReentry) {
    // The eighth connection of the address: frames without waiting for answers.
    bot = std::make_unique<RawBot>(port, "raw");
    waitFor([&] { return bot->ready(); }, 5);
  }
  dprintf(out, "ready\n");

  double begin = SecondsSince(start);
  double next = begin;
  int round = 0;
  while (SecondsSince(start) < begin + kRunSeconds + 1) {
    double t = SecondsSince(start);
    switch (attack) {
      case Attack::JoinReplay:
      case Attack::LobbyReentry: {
        if (t < next || !bot->ready()) break;
        next = t + 0.04;  // 25 a second
        bot->Send(msg::JoinRoom{target, "", {}});
        bot->Send(msg::LeaveRoom{});
        if (attack == Attack::LobbyReentry) bot->Send(msg::JoinLobby{});
        ++ops;
        break;
      }
      case Attack::Slots:
        for (int k = 0; k < 20 && conns.size() < 1000; ++k) {
          conns.push_back(Client(port, nick(static_cast<int>(conns.size())), kAttackerAddress));
          ++ops;
        }
        break;
      case Attack::BigMessages:
        if (t < next) break;
        next = t + 1 / 400.0;
        for (size_t i = 0; i < conns.size(); ++i) {
          RoomConnection& c = *conns[i];
          // Let go, it comes back: a persistent attacker.
          if (c.state() == ConnectionState::Disconnected) {
            conns[i] = Client(port, nick(round++ + 100), kAttackerAddress);
          } else if (c.state() == ConnectionState::ConnectedToMaster) {
            if (i == 0)
              c.CreateRoom("flood", {});
            else
              c.JoinRoom("flood");
          } else if (c.inRoom()) {
            c.Rpc(5, "Blob", {Value(std::string(16000, 'b'))}, RpcTarget::All);
            ++ops;
          }
        }
        break;
      case Attack::RoomChurn:
        for (size_t i = 0; i < conns.size(); ++i) {
          RoomConnection& c = *conns[i];
          if (c.state() == ConnectionState::Disconnected) {
            conns[i] = Client(port, nick(round++ + 100), kAttackerAddress);
          } else if (c.inRoom()) {
            for (int k = 0; k < 8; ++k)
              c.Rpc(5, "Note", {Value(std::string(8000, 'n'))}, RpcTarget::AllBuffered);
            c.LeaveRoom();
            ops += 9;
          } else if (c.state() == ConnectionState::ConnectedToMaster) {
            RoomOptions o;
            o.customProperties = {{"notes", Value(std::string(7500, 'x'))}};
            c.CreateRoom("churn-" + std::to_string(i) + "-" + std::to_string(round++), o);
            ++ops;
          }
        }
        break;
      case Attack::PasswordGuessing:
        for (auto& c : conns) {
          if (c->state() == ConnectionState::ConnectedToMaster) {
            c->JoinRoom("vault", "guess" + std::to_string(ops));
            ++ops;
          } else if (c->inRoom()) {
            c->LeaveRoom();
          }
        }
        break;
      case Attack::Spawns: {
        RoomConnection& c = *conns[0];
        if (!c.inRoom() || t < next) break;
        next = t + 0.002;
        int32_t id = c.localActor() * kViewIdsPerActor + 1 + static_cast<int32_t>(ops % 999);
        c.Spawn("Player", Vec3{0, 0, 0}, Quat{1, 0, 0, 0}, {id}, false);
        ++ops;
        break;
      }
      case Attack::None:
        break;
    }
    pumpAll();
    usleep(500);
  }
  dprintf(out, "done %ld %ld %ld %ld\n", ops, refused, dropped, wrongPasswords);
  for (auto& c : conns) c->Disconnect();
  return 0;
}

void BM_AttackBesideProbe(benchmark::State& state) {
  auto attack = static_cast<Attack>(state.range(0));
  state.SetLabel(Name(attack));
  for (auto _ : state) {
    uint16_t port = bench::FreeUdpPort();
    bench::ServerProcess server = bench::ServerProcess::Start(port);
    if (server.pid < 0) {
      state.SkipWithError("could not start hollow-server");
      return;
    }
    auto start = Clock::now();
    long refused = 0;
    auto a = Client(port, "ProbeA", nullptr);
    auto b = Client(port, "ProbeB", nullptr);
    std::unique_ptr<RoomConnection> vault;
    auto pumpProbe = [&](std::vector<int32_t>* latencies) {
      Pump(*a, refused);
      for (auto& e : Pump(*b, refused)) {
        auto* call = std::get_if<RpcReceivedEvent>(&e);
        if (!latencies || !call || call->args.empty()) continue;
        if (auto* sent = call->args[0].asInt())
          latencies->push_back(static_cast<int32_t>(SecondsSince(start) * 1e6) - *sent);
      }
      if (vault) Pump(*vault, refused);
    };
    auto until = [&](auto done, double seconds) {
      double end = SecondsSince(start) + seconds;
      while (!done() && SecondsSince(start) < end) {
        pumpProbe(nullptr);
        usleep(1000);
      }
      return done();
    };
    until([&] { return a->state() == ConnectionState::ConnectedToMaster; }, 5);
    a->CreateRoom("probe", {});
    until([&] { return a->inRoom() && b->state() == ConnectionState::ConnectedToMaster; }, 5);
    b->JoinRoom("probe");
    if (attack == Attack::PasswordGuessing) {
      vault = Client(port, "Keeper", nullptr);
      until([&] { return vault->state() == ConnectionState::ConnectedToMaster; }, 5);
      RoomOptions o;
      o.customProperties = {{"password", Value(std::string("kapı-42"))}};
      vault->CreateRoom("vault", o);
    }
    if (!until([&] { return b->inRoom() && (!vault || vault->inRoom()); }, 5)) {
      server.Stop();
      state.SkipWithError("the probe room did not form");
      return;
    }

    int results[2];
    if (pipe(results) != 0) {
      server.Stop();
      state.SkipWithError("pipe failed");
      return;
    }
    pid_t attacker = fork();
    if (attacker == 0) {
      close(results[0]);
      _exit(RunAttacker(attack, port, results[1]));
    }
    close(results[1]);
    // The probe room keeps going while the attacker sets up.
    // ReadLine gives back what it has at its deadline: wait for a whole line here.
    std::string ready;
    while (ready.find('\n') == std::string::npos && SecondsSince(start) < 60) {
      pumpProbe(nullptr);
      pollfd p{results[0], POLLIN, 0};
      char c;
      if (poll(&p, 1, 1) > 0 && read(results[0], &c, 1) == 1) ready += c;
    }

    std::vector<int32_t> latencies;
    long sent = 0, rssKb = bench::ResidentKb(server.pid);
    double begin = SecondsSince(start), nextCall = begin, nextSample = begin;
    while (SecondsSince(start) < begin + kRunSeconds) {
      double t = SecondsSince(start);
      if (t >= nextCall) {
        nextCall += 1 / kProbeHz;
        a->Rpc(1001, "Probe", {Value(static_cast<int32_t>(t * 1e6))}, RpcTarget::All);
        ++sent;
      }
      if (t >= nextSample) {
        nextSample += 0.05;
        rssKb = std::max(rssKb, bench::ResidentKb(server.pid));
      }
      pumpProbe(&latencies);
      usleep(200);
    }
    // What is still on its way gets a moment to arrive.
    double drainUntil = SecondsSince(start) + 0.5;
    while (SecondsSince(start) < drainUntil) {
      pumpProbe(&latencies);
      usleep(500);
    }
    auto late = Client(port, "Latecomer", nullptr);
    double lateUntil = SecondsSince(start) + 5;
    bool lateIn = false;
    while (SecondsSince(start) < lateUntil && !lateIn) {
      Pump(*late, refused);
      if (late->state() == ConnectionState::ConnectedToMaster) late->JoinRoom("probe");
      lateIn = late->inRoom();
      pumpProbe(nullptr);
      usleep(1000);
    }
    rssKb = std::max(rssKb, bench::ResidentKb(server.pid));

    std::string done = ReadLine(results[0], 10);
    long ops = 0, attackerRefused = 0, attackerDropped = 0, wrongPasswords = 0;
    std::sscanf(done.c_str(), "done %ld %ld %ld %ld", &ops, &attackerRefused, &attackerDropped,
                &wrongPasswords);
    close(results[0]);
    kill(attacker, SIGKILL);
    waitpid(attacker, nullptr, 0);
    a->Disconnect();
    b->Disconnect();
    late->Disconnect();
    if (vault) vault->Disconnect();
    int exit = server.Stop();

    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double q) {
      if (latencies.empty()) return -1.0;
      return latencies[static_cast<size_t>(q * static_cast<double>(latencies.size() - 1))] / 1000.0;
    };
    state.counters["probe_p50_ms"] = pct(0.5);
    state.counters["probe_p99_ms"] = pct(0.99);
    state.counters["probe_lost"] = static_cast<double>(sent - static_cast<long>(latencies.size()));
    state.counters["server_rss_mb"] = static_cast<double>(rssKb) / 1024.0;
    state.counters["late_join_ok"] = lateIn ? 1 : 0;
    state.counters["attacker_ops"] = static_cast<double>(ops);
    state.counters["attacker_refused"] = static_cast<double>(attackerRefused);
    state.counters["attacker_dropped"] = static_cast<double>(attackerDropped);
    state.counters["password_checks"] = static_cast<double>(wrongPasswords);
    state.counters["server_exit"] = exit;
    std::printf("%-18s probe p99 %.2f ms, server RSS %.1f MB\n", Name(attack), pct(0.99),
                static_cast<double>(rssKb) / 1024.0);
  }
}

BENCHMARK(BM_AttackBesideProbe)
    ->DenseRange(0, static_cast<int>(Attack::Spawns))
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace hollow::net

BENCHMARK_MAIN();
