/*
 * Relays UDP datagrams between many client addresses and one server, harming the traffic on
 * purpose. Open resolves the server and binds the listening socket, after which each Pump polls
 * the sockets, hands arrivals to Enter and sends what has come due. Enter draws the faults and
 * puts surviving datagrams into due_, or holds one in its Flow until the next passes or
 * ReleaseHeld gives up waiting. Clients are found by number in clients_ and by raw address in
 * numbers_, so both maps must change together. Times are milliseconds on the clock of Now().
 */
#include "tools/FaultRelay.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/engine/ArgParser.h"

namespace hollow {
namespace {

constexpr size_t kMaxDatagram = 65536;

// Even over [0, 1), from the top 53 bits: the same on every standard library.
double Unit(std::mt19937_64& rng) {
  // The shift leaves 53 bits, which a double holds exactly, so the result never rounds up to 1. A
  // fault set to 0 percent therefore never strikes and one set to 100 always does.
  return static_cast<double>(rng() >> 11) * 0x1p-53;
}

// The datagram that releases a held one cannot be held itself, so the others are held
// more often: `percent` of all the datagrams end up behind their successor.
double HoldChance(double percent) {
  // If a free datagram is held with chance h and the next one is always free, the held share is h
  // / (1 + h). For 20 percent this gives 100 * 20 / 80 = 25, and 0.25 / 1.25 is 0.2 again. At 50
  // every other datagram is held.
  return percent >= 50 ? 100 : 100 * percent / (100 - percent);
}

// Room for a burst while the relay's thread waits for the machine.
void WidenBuffers(int socket) {
  int bytes = 1 << 20;
  setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

std::string Key(const sockaddr_storage& address, socklen_t length) {
  // The key is the address's raw bytes, cut to the length the socket reported. DropIdle must build
  // it from the same address and length to find the entry again.
  return std::string(reinterpret_cast<const char*>(&address), length);
}

}  // namespace

// The fault state of one direction of one client. `held` contains at most one datagram and its
// duplicate, and holdUntil means something only while `held` is not empty.
struct FaultRelay::Flow {
  std::mt19937_64 rng;
  double lastDue = 0;  // keeps the direction in order through the jitter
  std::vector<Datagram> held;
  double holdUntil = 0;
};

// Owns the socket towards the server: erasing a client from clients_, or abandoning one half made,
// closes it.
struct FaultRelay::Client {
  int number = 0;
  sockaddr_storage address{};
  socklen_t length = 0;
  int upstream = -1;
  // Refreshed by the client's own datagrams only; answers from the server do not keep it alive.
  double lastHeard = 0;
  Flow up, down;
  ~Client() {
    if (upstream >= 0) close(upstream);
  }
};

const char* FaultRelay::Usage() {
  return "usage: hollow-relay --listen P --to HOST:PORT [--delay-ms D] [--jitter-ms J]\n"
         "                    [--loss PCT] [--duplicate PCT] [--reorder PCT] [--seed N]\n"
         "       hollow-relay --help\n"
         "\n"
         "A UDP relay with a bad network in it: point the game (--server) at --listen and\n"
         "the relay passes every client's datagrams to --to and the answers back.\n"
         "\n"
         "  --listen P       the UDP port to listen on, 1..65535 (every interface)\n"
         "  --to HOST:PORT   the server the datagrams go to\n"
         "  --delay-ms D     milliseconds added each way, 0..10000 (a round trip gains 2D)\n"
         "  --jitter-ms J    each delay spread evenly over D-J..D+J (never below 0),\n"
         "                   0..10000; each direction stays in order\n"
         "  --loss PCT       percent of the datagrams dropped, 0..100\n"
         "  --duplicate PCT  percent sent twice, 0..100\n"
         "  --reorder PCT    percent put behind the next datagram of the same direction\n"
         "                   (held at most 100 ms past their time), 0..50\n"
         "  --seed N         the faults' random numbers (default 1): the same seed gives\n"
         "                   the same faults to the same traffic\n"
         "\n"
         "Each direction of each client draws from a stream of its own, seeded from N and\n"
         "the order in which the clients first spoke. It stops on SIGINT or SIGTERM and\n"
         "prints what it passed.\n";
}

std::optional<FaultRelayOptions> FaultRelay::ParseArgs(const std::vector<std::string>& args,
                                                       bool& help, std::string& error) {
  FaultRelayOptions options;
  int32_t listen = 0;
  int64_t seed = 1;
  FaultOptions& f = options.faults;
  ArgParser parser;
  parser.Int<int32_t>("--listen", 1, 65535, &listen, "a port from 1 to 65535")
      .Read("--to", "HOST:PORT, e.g. 127.0.0.1:47777",
            [&](std::string_view text) {
              // Splitting at the last colon lets a bracketed IPv6 host through: "[::1]:47777"
              // gives "[::1]" and 47777, and the brackets are then taken off.
              size_t colon = text.rfind(':');
              if (colon == std::string_view::npos || colon == 0) return false;
              auto port = ArgParser::ReadInt(text.substr(colon + 1), 1, 65535);
              std::string_view host = text.substr(0, colon);
              if (host.size() > 2 && host.front() == '[' && host.back() == ']')
                host = host.substr(1, host.size() - 2);
              // Brackets still present here were unpaired, empty or misplaced, so the host is
              // refused along with those holding blanks or slashes.
              if (!port || host.find_first_of(" \t/[]") != std::string_view::npos) return false;
              options.toHost = std::string(host);
              options.toPort = static_cast<uint16_t>(*port);
              return true;
            })
      .Number("--delay-ms", 0, 10000, &f.delayMs, "milliseconds from 0 to 10000")
      .Number("--jitter-ms", 0, 10000, &f.jitterMs, "milliseconds from 0 to 10000")
      .Number("--loss", 0, 100, &f.lossPercent, "a percentage from 0 to 100")
      .Number("--duplicate", 0, 100, &f.duplicatePercent, "a percentage from 0 to 100")
      .Number("--reorder", 0, 50, &f.reorderPercent, "a percentage from 0 to 50")
      .Int<int64_t>("--seed", 0, INT64_MAX, &seed, "a whole number from 0");
  help = false;
  switch (parser.Parse(args)) {
    case ArgParser::Outcome::Help:
      help = true;
      return std::nullopt;
    case ArgParser::Outcome::Bad:
      error = parser.error();
      return std::nullopt;
    case ArgParser::Outcome::Run:
      break;
  }
  // The parser accepts a command line without these two, so their presence is checked separately.
  if (!parser.given("--listen")) {
    error = "--listen P is missing";
    return std::nullopt;
  }
  if (!parser.given("--to")) {
    error = "--to HOST:PORT is missing";
    return std::nullopt;
  }
  options.listenPort = static_cast<uint16_t>(listen);
  f.seed = static_cast<uint64_t>(seed);
  return options;
}

FaultRelay::FaultRelay(FaultRelayOptions options) : options_(std::move(options)) {
  // start_ is still 0 during this call, so it receives the steady clock's full reading, and later
  // calls count from construction.
  start_ = Now();
}

FaultRelay::~FaultRelay() {
  clients_.clear();
  if (listen_ >= 0) close(listen_);
}

double FaultRelay::Now() const {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count() - start_;
}

bool FaultRelay::Open(std::string& error) {
  const std::string where = options_.toHost + ":" + std::to_string(options_.toPort);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(options_.toPort);
  if (int status = getaddrinfo(options_.toHost.c_str(), service.c_str(), &hints, &found);
      status != 0 || !found) {
    error = "the server " + where + " cannot be found: " + gai_strerror(status);
    return false;
  }
  // An IPv4 address first, as the game's clients prefer.
  const addrinfo* pick = found;
  for (const addrinfo* a = found; a; a = a->ai_next)
    if (a->ai_family == AF_INET) {
      pick = a;
      break;
    }
  // The address is copied because freeaddrinfo releases the list that `pick` points into.
  const auto* bytes = reinterpret_cast<const uint8_t*>(pick->ai_addr);
  server_.assign(bytes, bytes + pick->ai_addrlen);
  freeaddrinfo(found);

  listen_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  any.sin_port = htons(options_.listenPort);
  socklen_t length = sizeof any;
  // getsockname overwrites `any` with the address really bound, which is how port_ learns the
  // number when port 0 was asked for.
  if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
      getsockname(listen_, reinterpret_cast<sockaddr*>(&any), &length) != 0) {
    // The message is built before close, which could change errno.
    error = "UDP port " + std::to_string(options_.listenPort) +
            " cannot be listened on: " + std::strerror(errno);
    if (listen_ >= 0) close(listen_);
    listen_ = -1;
    return false;
  }
  WidenBuffers(listen_);
  port_ = ntohs(any.sin_port);
  return true;
}

// The flag is looked at between pumps, so on a quiet network a stop is noticed after about 50 ms.
void FaultRelay::Run(const std::atomic<bool>& stop) {
  while (!stop) Pump(50);
}

void FaultRelay::Pump(int timeoutMs) {
  if (listen_ < 0) return;
  double now = Now();
  double wake = NextWake(now);
  int timeout = timeoutMs;
  // Rounded up, because waking early would find nothing ripe and poll again with almost no wait:
  // 3.2 ms becomes 4.
  if (wake >= 0) timeout = std::min(timeout, static_cast<int>(std::ceil(wake)));
  std::vector<pollfd> fds{{listen_, POLLIN, 0}};
  // order[i - 1] belongs to fds[i]. The pointers stay valid while ReceiveFromClients adds clients,
  // since the map owns them through unique_ptr and only DropIdle, at the end of the pass, erases
  // any. New clients are polled from the next Pump on.
  std::vector<Client*> order;
  for (auto& [number, client] : clients_) {
    fds.push_back({client->upstream, POLLIN, 0});
    order.push_back(client.get());
  }
  // A negative timeout would make poll wait without limit. When poll fails or times out, the steps
  // below still run, so due datagrams leave without new traffic.
  if (poll(fds.data(), fds.size(), std::max(timeout, 0)) > 0) {
    now = Now();
    if (fds[0].revents & POLLIN) ReceiveFromClients(now);
    // POLLERR counts as readable because the read fetches and clears the pending socket error,
    // which would otherwise wake every poll at once.
    for (size_t i = 1; i < fds.size(); ++i)
      if (fds[i].revents & (POLLIN | POLLERR)) ReceiveFromServer(*order[i - 1], now);
  }
  now = Now();
  // Releasing comes before sending so that datagrams whose hold has run out leave in this same
  // pass.
  ReleaseHeld(now);
  SendDue(now);
  DropIdle(now);
}

void FaultRelay::ReceiveFromClients(double now) {
  std::vector<uint8_t> buffer(kMaxDatagram);
  for (;;) {
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    ssize_t n = recvfrom(listen_, buffer.data(), buffer.size(), 0,
                         reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // drained (or a stray ICMP error, which concerns nobody here)
    }
    const std::string key = Key(from, length);
    auto known = numbers_.find(key);
    Client* client = nullptr;
    if (known != numbers_.end()) {
      client = clients_.at(known->second).get();
    } else {
      auto made = std::make_unique<Client>();
      // Numbers are never reused, so datagrams still queued for a dropped client cannot reach a
      // later one.
      made->number = madeClients_++;
      made->address = from;
      made->length = length;
      const auto* server = reinterpret_cast<const sockaddr*>(server_.data());
      // Connecting a UDP socket sends nothing; it fixes the peer, so send needs no address and
      // recv takes datagrams from the server only. The family follows the address Open picked.
      made->upstream = socket(server->sa_family, SOCK_DGRAM | SOCK_NONBLOCK, 0);
      if (made->upstream < 0 ||
          connect(made->upstream, server, static_cast<socklen_t>(server_.size())) != 0)
        continue;  // no socket to spare: this datagram is lost, the next tries again
      WidenBuffers(made->upstream);
      // Each direction its own stream: what one client sends never shifts another's faults.
      const uint64_t seed = options_.faults.seed;
      // seed_seq keeps 32 bits of each value, hence the two halves of the seed. The closing 0 or 1
      // separates the client's two directions.
      std::seed_seq upSeed{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32),
                           static_cast<uint32_t>(made->number), 0u};
      std::seed_seq downSeed{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32),
                             static_cast<uint32_t>(made->number), 1u};
      made->up.rng.seed(upSeed);
      made->down.rng.seed(downSeed);
      client = made.get();
      // Registered only once the socket is connected, so a failed attempt leaves nothing in either
      // map.
      numbers_[key] = made->number;
      clients_[made->number] = std::move(made);
    }
    client->lastHeard = now;
    Enter(*client, true, std::vector<uint8_t>(buffer.begin(), buffer.begin() + n), now);
  }
}

void FaultRelay::ReceiveFromServer(Client& client, double now) {
  std::vector<uint8_t> buffer(kMaxDatagram);
  for (;;) {
    ssize_t n = recv(client.upstream, buffer.data(), buffer.size(), 0);
    if (n < 0) {
      // Refused: nothing listens there (yet); the client's next datagram tries again.
      if (errno == EINTR || errno == ECONNREFUSED) continue;
      return;
    }
    Enter(client, false, std::vector<uint8_t>(buffer.begin(), buffer.begin() + n), now);
  }
}

void FaultRelay::Enter(Client& client, bool up, std::vector<uint8_t> bytes, double now) {
  const FaultOptions& f = options_.faults;
  Flow& flow = up ? client.up : client.down;
  Counts& counts = up ? up_ : down_;
  ++counts.received;
  // Four draws a datagram whatever befalls it, so that each fate depends only on the
  // datagram's place in its direction.
  const double lose = Unit(flow.rng) * 100;
  // Spread lies in [-1, 1). With a delay of 50, a jitter of 20 and a draw of 0.75 it is 0.5, which
  // makes 60 ms.
  const double spread = Unit(flow.rng) * 2 - 1;
  const double twice = Unit(flow.rng) * 100;
  const double behind = Unit(flow.rng) * 100;
  if (lose < f.lossPercent) {
    ++counts.lost;
    return;
  }
  // Never earlier than the datagram before it: if that one is due at 160 and this one works out at
  // 150, it also gets 160, and the order number settles the tie.
  double due = std::max(now + std::max(0.0, f.delayMs + spread * f.jitterMs), flow.lastDue);
  flow.lastDue = due;
  std::vector<Datagram> going;
  going.push_back({due, order_++, client.number, up, std::move(bytes)});
  if (twice < f.duplicatePercent) {
    ++counts.duplicated;
    // The copy shares the due time but takes a later order number, so it leaves right behind the
    // original.
    Datagram copy = going.front();
    copy.order = order_++;
    going.push_back(std::move(copy));
  }
  // With one waiting, this datagram's own `behind` draw is ignored. If it is due at 110, the held
  // one moves to 110 as well, and its new order number sorts it after this one.
  if (!flow.held.empty()) {
    // The one held back goes right behind this one.
    for (Datagram& d : flow.held) {
      d.due = due;
      d.order = order_++;
      going.push_back(std::move(d));
    }
    flow.held.clear();
  } else if (behind < HoldChance(f.reorderPercent)) {
    ++counts.reordered;
    // A duplicate is held together with its original, yet the pair counts as one reordered
    // datagram.
    flow.held = std::move(going);
    flow.holdUntil = due + kHoldMs;
    return;
  }
  for (Datagram& d : going) due_.push(std::move(d));
}

void FaultRelay::ReleaseHeld(double now) {
  for (auto& [number, client] : clients_)
    for (Flow* flow : {&client->up, &client->down}) {
      // No successor came in time, so the held datagrams go out alone, due at once.
      if (flow->held.empty() || flow->holdUntil > now) continue;
      for (Datagram& d : flow->held) {
        d.due = now;
        due_.push(std::move(d));
      }
      flow->held.clear();
    }
}

void FaultRelay::SendDue(double now) {
  while (!due_.empty() && due_.top().due <= now) {
    // due_ keeps the earliest datagram on top, the lower order number first among equals. `d`
    // refers into the queue, so the pop has to wait until after the counting.
    const Datagram& d = due_.top();
    auto client = clients_.find(d.client);
    if (client != clients_.end()) {
      Client& c = *client->second;
      // Answers leave through the listening socket, so the client sees them come from the port it
      // wrote to.
      ssize_t n = d.up ? send(c.upstream, d.bytes.data(), d.bytes.size(), 0)
                       : sendto(listen_, d.bytes.data(), d.bytes.size(), 0,
                                reinterpret_cast<const sockaddr*>(&c.address), c.length);
      Counts& counts = d.up ? up_ : down_;
      // Counted per datagram handed to a socket, so one received and duplicated adds two here.
      ++(n >= 0 ? counts.sent : counts.unsent);
    }
    due_.pop();
  }
}

void FaultRelay::DropIdle(double now) {
  const double idleMs = options_.idleSeconds * 1000;
  for (auto it = clients_.begin(); it != clients_.end();) {
    if (now - it->second->lastHeard < idleMs) {
      ++it;
      continue;
    }
    // The key is read from the client, so this entry must go before the erase below destroys it.
    // An address that speaks again later becomes a new client with a new number and new fault
    // streams.
    numbers_.erase(Key(it->second->address, it->second->length));
    it = clients_.erase(it);
  }
}

double FaultRelay::NextWake(double now) const {
  double wake = -1;
  auto sooner = [&](double at) {
    // Something overdue gives 0, which keeps -1 free to mean that nothing waits. At 200, a
    // datagram due at 203.5 and a hold ending at 290 give 3.5.
    double in = std::max(0.0, at - now);
    if (wake < 0 || in < wake) wake = in;
  };
  if (!due_.empty()) sooner(due_.top().due);
  for (const auto& [number, client] : clients_)
    for (const Flow* flow : {&client->up, &client->down})
      if (!flow->held.empty()) sooner(flow->holdUntil);
  return wake;
}

}  // namespace hollow
