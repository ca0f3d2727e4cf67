// Two real room services that share one lobby through a real Redis: a player on one
// server joins a room of the other and plays with its creator; the server killed
// outright drops out of the other's lobby once its lease runs out.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/EnetClientTransport.h"
#include "platform/net/RedisTestSupport.h"
#include "platform/net/RoomConnection.h"

namespace hollow::net {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// A hollow-server whose standard error is read line by line.
class ServerProcess {
 public:
  // Only standard error goes into the pipe; the server's standard output stays the test's own.
  ServerProcess(std::string tag, const std::vector<std::string>& args) : tag_(std::move(tag)) {
    int err[2];
    if (pipe(err) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(err[1], 2);
      // Descriptor 2 now holds the pipe, so the child drops both originals and the server starts
      // without spare copies of them.
      close(err[0]);
      close(err[1]);
      std::vector<std::string> all{HOLLOW_BUILD_DIR "/hollow-server"};
      all.insert(all.end(), args.begin(), args.end());
      // argv points into the strings of `all`, so `all` must be complete before this loop and stay
      // unchanged until execv. The null pointer marks the end of the list.
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only when execv failed. _exit leaves without running the exit handlers or flushing
      // the output buffers that fork copied from the test.
      _exit(127);
    }
    // The writing end belongs to the child alone from here on; a copy kept open here would stop
    // the pipe from ever reporting its end.
    close(err[1]);
    err_ = err[0];
    // Non-blocking, so that a read can never stall the test; waiting is done by poll, which has a
    // time limit.
    fcntl(err_, F_SETFL, O_NONBLOCK);
  }
  ~ServerProcess() {
    Kill(SIGTERM);
    close(err_);
  }

  // Also reaps the process, so it is really gone when this returns. Setting pid_ to -1 makes later
  // calls do nothing: a test can kill a server midway and the destructor will not signal a process
  // number that may by then belong to another program.
  void Kill(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  /// True once a line holding `needle` came, within `seconds`.
  bool WaitFor(const std::string& needle, double seconds = 10) {
    Clock::time_point start = Clock::now();
    // Searches everything read since the server started, not just what is new. Lines can therefore
    // be waited for in any order, and one that came before the call still counts.
    while (text_.find(needle) == std::string::npos) {
      if (SecondsSince(start) > seconds) return false;
      ReadSome(20);
    }
    return true;
  }
  // Takes in what is waiting with one read that does not wait, then puts the tag before each
  // complete line. A last line without its newline is left out.
  std::string All() {
    ReadSome(0);
    std::string all;
    size_t start = 0;
    for (size_t nl; (nl = text_.find('\n', start)) != std::string::npos; start = nl + 1)
      all += tag_ + "| " + text_.substr(start, nl - start) + "\n";
    return all;
  }

 private:
  // Waits at most `timeoutMs` for output and makes one read of up to 4096 bytes; text_ stays as it
  // is when nothing came.
  void ReadSome(int timeoutMs) {
    pollfd fd{err_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return;
    char buf[4096];
    ssize_t n = read(err_, buf, sizeof buf);
    if (n > 0) text_.append(buf, static_cast<size_t>(n));
  }

  std::string tag_;
  pid_t pid_ = -1;
  int err_ = -1;
  std::string text_;
};

// A player's connection with every event it heard, pumped with the others.
struct Player {
  // `timeoutMs` holds for this first connection only; one that the dialer opens for a move uses
  // kTimeoutMs.
  Player(uint16_t port, std::string nickname, uint32_t timeoutMs = kTimeoutMs)
      : conn(std::make_unique<EnetClientTransport>("127.0.0.1", port, timeoutMs)),
        name(std::move(nickname)) {
    // A move goes to "127.0.0.1:PORT", the address the servers publish.
    conn.SetDialer([](const std::string& address) -> std::unique_ptr<ClientTransport> {
      // Splits at the last colon: "host:7001" has it at 4, which gives the host "host" and the
      // port 7001. An address without a colon gives no transport.
      size_t colon = address.rfind(':');
      if (colon == std::string::npos) return nullptr;
      int port = std::atoi(address.c_str() + colon + 1);
      return std::make_unique<EnetClientTransport>(address.substr(0, colon),
                                                   static_cast<uint16_t>(port), kTimeoutMs);
    });
  }
  // A server silent this long is gone.
  static constexpr uint32_t kTimeoutMs = 3000;
  RoomConnection conn;
  std::string name;
  std::vector<NetEvent> events;
  // Index of the first event that no Await has looked at yet. After a successful Await the
  // matching event is events[seen - 1], which the tests use to read its details.
  size_t seen = 0;
};

// Drives several players from the test's single thread. Waiting for one pumps them all, so the
// others keep sending and receiving meanwhile. It holds plain pointers, so the players must
// outlive it.
class Table {
 public:
  explicit Table(std::vector<Player*> players) : players_(std::move(players)) {}

  /// Pumps everyone until `who` hears an event that `match` takes; false after `seconds`.
  bool Await(Player& who, const std::function<bool(const NetEvent&)>& match, double seconds = 10) {
    Clock::time_point start = Clock::now();
    for (;;) {
      // Events already queued are looked at before any pumping, so one that arrived while another
      // player was being waited for is not missed. Those that do not match are passed over for
      // good: a later Await starts after them.
      for (; who.seen < who.events.size(); ++who.seen)
        if (match(who.events[who.seen])) {
          ++who.seen;
          return true;
        }
      // Checked only after the queue is used up, so an event that has already arrived counts even
      // if the time has run out.
      if (SecondsSince(start) > seconds) return false;
      Pump();
    }
  }
  /// What everyone heard, for a failure's message.
  std::string Heard() const {
    std::string all;
    for (const Player* p : players_) {
      all += p->name + " heard:";
      // Prints the number of the event's alternative in the NetEvent variant, so the numbers
      // follow the order of the types there.
      for (const NetEvent& e : p->events) all += " " + std::to_string(e.index());
      all += "\n";
    }
    return all;
  }

 private:
  // One round for each player: send what is queued, poll, then move the new events into the
  // player's own list. Nothing is removed from that list, so a test can still go through the whole
  // history at its end.
  void Pump() {
    for (Player* p : players_) {
      p->conn.Flush();
      p->conn.Poll(5);
      NetEvent e;
      while (p->conn.NextEvent(e)) p->events.push_back(std::move(e));
    }
  }

  std::vector<Player*> players_;
};

// A plain function for each event type, so that Is<ConnectedEvent> can be handed to Await or
// std::count_if without a lambda around it.
template <class E>
bool Is(const NetEvent& e) {
  return std::holds_alternative<E>(e);
}

// A list update in which the room is listed (`listed`) or no longer is.
std::function<bool(const NetEvent&)> Lists(std::string room, bool listed) {
  // Captures copies, because the returned function is used after this call's parameters are gone.
  return [room, listed](const NetEvent& e) {
    auto* list = std::get_if<RoomListEvent>(&e);
    if (!list) return false;
    // An entry marked `removed` counts as not there, and so does a name that the update does not
    // contain.
    bool there = std::any_of(list->rooms.begin(), list->rooms.end(),
                             [&](const RoomListEntry& r) { return r.name == room && !r.removed; });
    return there == listed;
  };
}

// Matches on the method name alone; the arguments and the sender are for the caller to check.
std::function<bool(const NetEvent&)> Call(std::string method) {
  return [method](const NetEvent& e) {
    auto* rpc = std::get_if<RpcReceivedEvent>(&e);
    return rpc && rpc->method == method;
  };
}

TEST(MultiServerProofTest, PlayersOfTwoServersMeetThroughRedisAndADeadServerLeavesTheList) {
  if (test::RedisServerPath().empty())
    GTEST_SKIP() << "redis-server is not installed (scripts/install-deps.sh installs it)";
  // Declared before the servers and players, so it is destroyed after them.
  test::RedisServer redis;
  ASSERT_TRUE(redis.Start()) << "redis-server did not start on port " << redis.port();
  const std::string redisAt = "127.0.0.1:" + std::to_string(redis.port());
  const int portA = test::FreeUdpPort(), portB = test::FreeUdpPort();
  // Both servers get the same Redis and the same key prefix, which is how they come to share one
  // directory; only the port differs. The lease of one second keeps the wait after the kill short.
  auto server = [&](int port) {
    return std::vector<std::string>{
        "--port", std::to_string(port), "--redis", redisAt, "--lease-seconds",
        "1",      "--redis-prefix",     "proof:"};
  };
  ServerProcess a("A", server(portA));
  ServerProcess b("B", server(portB));
  ASSERT_TRUE(a.WaitFor("listening on UDP port")) << a.All();
  ASSERT_TRUE(b.WaitFor("listening on UDP port")) << b.All();
  ASSERT_TRUE(a.WaitFor("room directory in Redis at " + redisAt)) << a.All();

  // Ayla hears A's death sooner than a player would, to keep the test short.
  Player ayla(static_cast<uint16_t>(portA), "Ayla", 1500);
  Player bora(static_cast<uint16_t>(portB), "Bora");
  Player cem(static_cast<uint16_t>(portB), "Cem");  // stays in B's lobby
  Table table({&ayla, &bora, &cem});
  // The order matters: B's two players connect first and the pause follows Cem, so when Ayla
  // creates her room A has one player against B's two and is the server chosen.
  for (Player* p : {&bora, &cem, &ayla}) {
    ASSERT_TRUE(p->conn.Connect("1.0", p->name));
    ASSERT_TRUE(table.Await(*p, Is<ConnectedEvent>)) << p->name << "\n" << table.Heard();
    // New rooms go to the server with fewer players: A must have read B's two (B
    // publishes within a quarter second, A reads Redis every third of its lease).
    if (p == &cem) std::this_thread::sleep_for(std::chrono::seconds(1));
  }

  std::printf("Ayla creates a room on A\n");
  RoomOptions options;
  options.maxPlayers = 4;
  options.customProperties = {{"map", Value(int32_t{1})}};
  options.lobbyKeys = {"map"};
  ayla.conn.CreateRoom("crypt", options);
  ASSERT_TRUE(table.Await(ayla, Is<JoinedEvent>)) << table.Heard() << a.All();
  // Looks for the creation in A's own log. The steps below, the move from B and the kill of A,
  // prove something only if the room lives on A.
  ASSERT_TRUE(a.WaitFor("room 'crypt' created by 'Ayla'")) << a.All() << b.All();

  std::printf("Bora and Cem, on B, see it listed\n");
  for (Player* p : {&bora, &cem}) {
    ASSERT_TRUE(p->conn.JoinLobby());
    ASSERT_TRUE(table.Await(*p, Lists("crypt", true))) << table.Heard() << b.All();
  }
  RoomListEntry listed;
  // Cem was the last one waited for, so the event just before his `seen` is the list update that
  // matched.
  for (const RoomListEntry& r : std::get<RoomListEvent>(cem.events[cem.seen - 1]).rooms)
    if (r.name == "crypt") listed = r;
  EXPECT_EQ(listed.playerCount, 1);
  EXPECT_EQ(listed.maxPlayers, 4);
  EXPECT_EQ(listed.properties, (PropertyTable{{"map", Value(int32_t{1})}}));

  std::printf("Bora joins it and lands on A without noticing\n");
  ASSERT_TRUE(bora.conn.JoinRoom("crypt"));
  // Takes either outcome, so that a refused join ends the wait at once instead of running into the
  // timeout; inRoom() below tells which one it was.
  ASSERT_TRUE(table.Await(bora, [](const NetEvent& e) {
    return Is<JoinedEvent>(e) || Is<JoinFailedEvent>(e);
  })) << table.Heard();
  ASSERT_TRUE(bora.conn.inRoom()) << table.Heard() << a.All() << b.All();
  EXPECT_EQ(bora.conn.room()->name, "crypt");
  EXPECT_EQ(bora.conn.room()->properties.at("map"), Value(int32_t{1}));
  ASSERT_TRUE(table.Await(ayla, Is<PlayerEnteredEvent>)) << table.Heard();
  // Goes through everything Bora heard since the start, including events that earlier waits passed
  // over. The move must show neither a disconnection nor a second ConnectedEvent.
  for (const NetEvent& e : bora.events) {
    EXPECT_FALSE(Is<DisconnectedEvent>(e)) << "the move showed as a disconnection";
  }
  EXPECT_EQ(std::count_if(bora.events.begin(), bora.events.end(), Is<ConnectedEvent>), 1);

  std::printf("Both call each other\n");
  ayla.conn.Rpc(5, "GetMessage", {Value("merhaba"), Value("Ayla")}, RpcTarget::All);
  ASSERT_TRUE(table.Await(bora, Call("GetMessage"))) << table.Heard();
  bora.conn.Rpc(5, "Reply", {Value(int32_t{42})}, RpcTarget::All);
  ASSERT_TRUE(table.Await(ayla, Call("Reply"))) << table.Heard();
  // The event that the wait just matched, read in place; the reference holds as long as nothing
  // pumps new events into the list.
  const auto& reply = std::get<RpcReceivedEvent>(ayla.events[ayla.seen - 1]);
  EXPECT_EQ(reply.args, ValueList{Value(int32_t{42})});
  // The stamp must name Bora as the sender, by the actor number her own connection reports.
  EXPECT_EQ(reply.stamp.actor, bora.conn.localActor());

  std::printf("A dies; its room leaves B's lobby within its lease\n");
  // SIGKILL cannot be caught, so A gets no chance to take its room off the list. Only the end of
  // its lease can do that.
  a.Kill(SIGKILL);
  Clock::time_point killed = Clock::now();
  // The limit of 5 seconds is wider than the 1.8 demanded below, so a room that goes slightly late
  // fails with its measured time instead of a bare timeout.
  ASSERT_TRUE(table.Await(cem, Lists("crypt", false), 5)) << table.Heard() << b.All();
  double gone = SecondsSince(killed);
  std::printf("  gone from B's lobby %.2f s after the kill (lease 1 s)\n", gone);
  // The lease, one read of Redis and one lobby update.
  EXPECT_LT(gone, 1.8);
  // Ayla was pumped during Cem's wait, so her event may already be queued. The time printed below
  // runs until the test looks at it, not until it arrived.
  ASSERT_TRUE(table.Await(ayla, Is<DisconnectedEvent>, 10)) << table.Heard();
  const auto& cut = std::get<DisconnectedEvent>(ayla.events[ayla.seen - 1]);
  EXPECT_EQ(cut.cause, DisconnectCause::ConnectionLost) << cut.message;
  EXPECT_FALSE(cut.message.empty());
  std::printf("  Ayla disconnected %.2f s after the kill: %s\n", SecondsSince(killed),
              cut.message.c_str());
}

TEST(MultiServerProofTest, EveryShardOfAServerIsListedInRedis) {
  if (test::RedisServerPath().empty())
    GTEST_SKIP() << "redis-server is not installed (scripts/install-deps.sh installs it)";
  test::RedisServer redis;
  ASSERT_TRUE(redis.Start()) << "redis-server did not start on port " << redis.port();
  const std::string redisAt = "127.0.0.1:" + std::to_string(redis.port());
  const int portA = test::FreeUdpPort(), portB = test::FreeUdpPort();
  // No lease or prefix is given here, so both servers run with their defaults and still have to
  // find each other.
  ServerProcess a("A", {"--port", std::to_string(portA), "--shards", "2", "--redis", redisAt});
  ServerProcess b("B", {"--port", std::to_string(portB), "--redis", redisAt});
  ASSERT_TRUE(a.WaitFor("2 shards on UDP ports")) << a.All();
  ASSERT_TRUE(b.WaitFor("listening on UDP port")) << b.All();

  Player ayla(static_cast<uint16_t>(portA), "Ayla");
  // The two shards of A take portA and the port after it, so Cem sits on the same server as Ayla
  // but on its other shard.
  Player cem(static_cast<uint16_t>(portA + 1), "Cem");
  Player bora(static_cast<uint16_t>(portB), "Bora");
  Table table({&ayla, &cem, &bora});
  for (Player* p : {&ayla, &cem, &bora}) {
    ASSERT_TRUE(p->conn.Connect("1.0", p->name));
    ASSERT_TRUE(table.Await(*p, Is<ConnectedEvent>)) << p->name << "\n" << table.Heard();
  }
  // Each of the three services has one player at this point and the test does not fix which of
  // them gets the room, so the failure messages print the logs of both servers.
  ayla.conn.CreateRoom("one", RoomOptions{});
  ASSERT_TRUE(table.Await(ayla, Is<JoinedEvent>)) << table.Heard() << a.All() << b.All();
  // Cem looks from A's second port and Bora from the other server; both must see the same room.
  for (Player* p : {&cem, &bora}) {
    ASSERT_TRUE(p->conn.JoinLobby());
    ASSERT_TRUE(table.Await(*p, Lists("one", true))) << table.Heard() << a.All() << b.All();
  }
  ASSERT_TRUE(bora.conn.JoinRoom("one"));
  ASSERT_TRUE(table.Await(bora, [](const NetEvent& e) {
    return Is<JoinedEvent>(e) || Is<JoinFailedEvent>(e);
  })) << table.Heard();
  EXPECT_TRUE(bora.conn.inRoom()) << table.Heard() << a.All() << b.All();
  // Ayla hearing Bora enter shows that both are in one room, not in two of the same name.
  EXPECT_TRUE(table.Await(ayla, Is<PlayerEnteredEvent>)) << table.Heard();
}

}  // namespace
}  // namespace hollow::net

namespace hollow::net {
namespace {

TEST(MultiServerArgsTest, BadRedisFlagsExitTwoWithOneReason) {
  // The first three cases cover a missing port, port 0 and a missing value. The next two give
  // flags that mean nothing without --redis, and the last a lease that is too short.
  struct Case {
    const char* args;
    const char* reason;
  } cases[] = {
      {"--port 7000 --redis localhost", "--redis needs HOST:PORT"},
      {"--port 7000 --redis host:0", "--redis needs HOST:PORT"},
      {"--port 7000 --redis", "--redis needs"},
      {"--port 7000 --lease-seconds 2", "need --redis HOST:PORT"},
      {"--port 7000 --redis-prefix x:", "need --redis HOST:PORT"},
      {"--port 7000 --redis 127.0.0.1:6379 --lease-seconds 0.1", "--lease-seconds needs"},
  };
  for (const Case& c : cases) {
    // Standard error is merged into standard output because popen reads only the latter.
    std::string cmd = std::string(HOLLOW_BUILD_DIR) + "/hollow-server " + c.args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int status = pclose(p);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << c.args;
    EXPECT_NE(out.find(c.reason), std::string::npos) << c.args << "\n" << out;
    // Exactly one newline: the reason stands on a line of its own, with no usage text or second
    // complaint after it.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.args << "\n" << out;
  }
}

TEST(MultiServerArgsTest, AServerWhoseRedisIsDownStillServesItsOwnPlayers) {
  // A port that was just found free has nobody listening on it, so it plays the part of a Redis
  // that is down.
  const std::string redisAt = "127.0.0.1:" + std::to_string(test::FreeTcpPort());
  const int port = test::FreeUdpPort();
  ServerProcess a("A", {"--port", std::to_string(port), "--redis", redisAt});
  ASSERT_TRUE(a.WaitFor("Redis at " + redisAt + " cannot be reached")) << a.All();
  ASSERT_TRUE(a.WaitFor("listening on UDP port")) << a.All();
  Player ayla(static_cast<uint16_t>(port), "Ayla");
  Table table({&ayla});
  ASSERT_TRUE(ayla.conn.Connect("1.0", "Ayla"));
  ASSERT_TRUE(table.Await(ayla, Is<ConnectedEvent>)) << table.Heard() << a.All();
  // A new name cannot be known to be free: the creation is refused, the server lives on.
  RoomOptions options;
  ayla.conn.CreateRoom("crypt", options);
  // Waits for a refusal or a success, so that a creation which wrongly went through fails at the
  // check below and not by timeout.
  ASSERT_TRUE(table.Await(ayla, [](const NetEvent& e) {
    return Is<CreateFailedEvent>(e) || Is<JoinedEvent>(e);
  })) << table.Heard();
  EXPECT_FALSE(ayla.conn.inRoom()) << a.All();
  // The lobby must still answer after the refused creation, over the same connection.
  ASSERT_TRUE(ayla.conn.JoinLobby());
  EXPECT_TRUE(table.Await(ayla, Is<JoinedLobbyEvent>)) << table.Heard() << a.All();
}

}  // namespace
}  // namespace hollow::net
