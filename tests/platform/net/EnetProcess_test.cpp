// The real hollow-server binary and two client processes over ENet on loopback.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/EnetClientTransport.h"
#include "platform/net/FreePorts.h"
#include "platform/net/RoomConnection.h"

namespace hollow::net {
namespace {

using Clock = std::chrono::steady_clock;

// Each side waits for the other's events, never for time: the limits below only end a
// run that is stuck, and are wide for loaded machines.
constexpr double kStuck = 30;  // seconds

/// Runs the connection until `done` says so; false when it is stuck.
bool RunUntil(RoomConnection& c, const std::function<bool(const NetEvent&)>& done) {
  auto deadline = Clock::now() + std::chrono::duration<double>(kStuck);
  while (Clock::now() < deadline) {
    // Flushing comes first in each round, so whatever the caller queued just before this call,
    // such as a JoinRoom or an Rpc, goes out before the wait for an answer begins.
    c.Flush();
    c.Poll(10);
    NetEvent e;
    while (c.NextEvent(e)) {
      if (auto* f = std::get_if<ConnectionFailedEvent>(&e))
        std::fprintf(stderr, "connection failed: %s\n", f->message.c_str());
      if (auto* d = std::get_if<DisconnectedEvent>(&e))
        std::fprintf(stderr, "disconnected: %s\n", d->message.c_str());
      // Stops at the first event that satisfies `done` and leaves later ones in the connection,
      // where the next RunUntil picks them up. Events passed over on the way are gone, so a caller
      // that needs two events in no fixed order must look for both in one call.
      if (done(e)) return true;
    }
  }
  return false;
}

// Turns an event type into a predicate, so that `Is<JoinedEvent>` can be handed to RunUntil as it
// is.
template <class E>
bool Is(const NetEvent& e) {
  return std::holds_alternative<E>(e);
}

/// The host process: creates the room, calls the guest, waits for its answers. What it
/// reads of the room at an event is the room as it was then, even when the guest's
/// leaving arrived in the same read.
int RunHost(uint16_t port) {
  // This runs in a forked child, where a failed gtest check would not reach the parent's results.
  // Each step therefore has its own exit code, 10 to 17 here and from 20 up in the guest, and the
  // parent's status check shows which step stopped.
  RoomConnection c(std::make_unique<EnetClientTransport>("127.0.0.1", port));
  if (!c.Connect("1.0", "Host")) return 10;
  if (!RunUntil(c, Is<ConnectedEvent>)) return 11;
  RoomOptions o;
  o.maxPlayers = 4;
  o.customProperties = {{"mode", Value(int32_t{2})}};
  o.lobbyKeys = {"mode"};
  c.CreateRoom("enet-room", o);
  if (!RunUntil(c, Is<JoinedEvent>)) return 12;
  if (!RunUntil(c, Is<PlayerEnteredEvent>)) return 13;
  c.Rpc(5, "GetMessage", {Value("merhaba"), Value("Host")}, RpcTarget::All);
  // The property change and the reply are separate events, so both flags stick once set and the
  // wait ends in whichever order they come.
  bool ready = false, reply = false;
  if (!RunUntil(c, [&](const NetEvent& e) {
        if (auto* p = std::get_if<PlayerPropertiesChangedEvent>(&e))
          ready = ready || (p->actor == 2 && p->changed.count("isReady"));
        if (auto* r = std::get_if<RpcReceivedEvent>(&e))
          reply = reply || (r->method == "Reply" && r->stamp == Stamp{2, false});
        return ready && reply;
      }))
    return 14;
  // The null check has to come first. The `at` finds its key because the wait above ended only
  // after a change to "isReady" by actor 2.
  if (c.player(2) == nullptr || c.player(2)->properties.at("isReady") != Value(true)) return 15;
  if (!RunUntil(c, Is<PlayerLeftEvent>)) return 16;
  if (c.player(2) != nullptr) return 17;
  c.Disconnect();
  return 0;
}

/// The guest process: joins once the lobby lists the room, answers the call.
int RunGuest(uint16_t port) {
  RoomConnection c(std::make_unique<EnetClientTransport>("127.0.0.1", port));
  if (!c.Connect("1.0", "Guest")) return 20;
  if (!RunUntil(c, Is<ConnectedEvent>)) return 21;
  if (!c.JoinLobby()) return 22;
  // Other events give a null `list` and so false. A list entry can also announce that a room went
  // away, so the name alone is not enough and `removed` must be false.
  if (!RunUntil(c, [](const NetEvent& e) {
        auto* list = std::get_if<RoomListEvent>(&e);
        return list && std::any_of(list->rooms.begin(), list->rooms.end(), [](const auto& r) {
                 return r.name == "enet-room" && !r.removed;
               });
      }))
    return 22;
  c.JoinRoom("enet-room");
  // Waiting for either outcome lets a refused join end at once instead of after the 30 seconds;
  // inRoom then tells the two apart.
  if (!RunUntil(c,
                [](const NetEvent& e) { return Is<JoinedEvent>(e) || Is<JoinFailedEvent>(e); }) ||
      !c.inRoom())
    return 23;
  if (c.room()->properties.at("mode") != Value(int32_t{2})) return 23;
  bool called = false;
  if (!RunUntil(c, [&](const NetEvent& e) {
        auto* r = std::get_if<RpcReceivedEvent>(&e);
        called = r && r->method == "GetMessage" && r->stamp == Stamp{1, true} &&
                 r->args == ValueList{Value("merhaba"), Value("Host")};
        return called;
      }))
    return 24;
  c.SetLocalPlayerProperties({{"isReady", Value(true)}});
  c.Rpc(5, "Reply", {Value(int32_t{42})}, RpcTarget::All);
  // The guest is the only one of the two that sets player properties, so this change is its own
  // "isReady" coming round. It leaves the room only after seeing it.
  if (!RunUntil(c, Is<PlayerPropertiesChangedEvent>)) return 25;
  c.LeaveRoom();
  // Leaving is confirmed by a second ConnectedEvent, the same one that ended the wait after
  // Connect.
  if (!RunUntil(c, Is<ConnectedEvent>)) return 26;
  c.Disconnect();
  return 0;
}

/// Exit status of `pid`, or -1 after killing it when it runs past `seconds`.
int WaitFor(pid_t pid, double seconds) {
  auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (Clock::now() < deadline) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    // Death by a signal is told apart from an exit by adding 128, as shells do: a child ended by
    // SIGSEGV (11) gives 139.
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    usleep(10 * 1000);
  }
  kill(pid, SIGKILL);
  // After the kill a blocking wait reaps the child, so that no zombie stays behind.
  waitpid(pid, &status, 0);
  return -1;
}

/// Reads from `fd` until `needle` shows up or `seconds` pass.
bool ReadUntil(int fd, std::string& text, const std::string& needle, double seconds) {
  auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  // `text` is searched before anything is read and keeps growing from call to call, so a needle
  // that arrived with an earlier read is found at once.
  while (text.find(needle) == std::string::npos && Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // The 50 ms limit brings the loop back to its deadline even when the server writes nothing.
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    // Zero means that the write end is closed, normally because the server has exited. What was
    // read until then still decides the result.
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return text.find(needle) != std::string::npos;
}

template <class F>
pid_t Spawn(F body) {
  pid_t pid = fork();
  // The child must not return into the test runner, or it would carry on with the parent's tests.
  // `_exit` also skips exit handlers and stdio buffers copied from the parent.
  if (pid == 0) _exit(body());
  return pid;
}

// The caller owns both members: it waits for the process and closes the descriptor. A pid of -1
// means that the start failed, which the tests check first.
struct Server {
  pid_t pid = -1;
  int err = -1;  ///< the server's stderr
};

Server StartServer(const std::vector<std::string>& args) {
  int err[2];
  if (pipe(err) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], STDERR_FILENO);
    close(err[0]);
    close(err[1]);
    std::vector<char*> argv{const_cast<char*>("hollow-server")};
    // The pointers refer to strings in `args`, which stay alive in the child until execv replaces
    // its image.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(HOLLOW_BUILD_DIR "/hollow-server", argv.data());
    // Reached only when execv fails. 127 differs from the 0 and 2 the tests expect, so a binary
    // that cannot be run is not taken for one that answered.
    _exit(127);
  }
  // The parent gives up its copy of the write end; while it held one, ReadUntil would never see
  // end of file after the server exits.
  close(err[1]);
  return Server{pid, err[0]};
}

TEST(HollowServer, ABadOrMissingArgumentExitsWithTwoAndOneLine) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--port"},
      {"--port", "0"},
      {"--port", "70000"},
      {"--port", "12ab"},
      {"--port", "-5"},
      {"--port", "7000", "--max-rooms", "0"},
      {"--port", "7000", "--max-rooms"},
      {"--port", "7000", "--verbose"},
      {"--port", "7000", "--max-peers-per-address", "lots"},
      {"--port", "7000", "--limits", "/nonexistent/limits.conf"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    Server s = StartServer(args);
    ASSERT_GE(s.pid, 0);
    std::string text;
    ReadUntil(s.err, text, "\n", 5);
    EXPECT_EQ(WaitFor(s.pid, 5), 2);
    // The needle is not expected to turn up: the call drains what is left until end of file or 0.1
    // s, so that a second line would be counted below.
    ReadUntil(s.err, text, "never", 0.1);
    close(s.err);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_EQ(text.rfind("hollow-server: ", 0), 0u) << text;
  }
}

TEST(HollowServer, InterruptShutsItDownCleanly) {
  auto port = static_cast<uint16_t>(test::FreeUdpPort());
  ASSERT_NE(port, 0);
  Server s = StartServer({"--port", std::to_string(port), "--max-rooms", "3"});
  ASSERT_GE(s.pid, 0);
  std::string text;
  ASSERT_TRUE(ReadUntil(s.err, text, "listening", 5)) << text;
  EXPECT_NE(text.find("at most 3 rooms"), std::string::npos) << text;
  kill(s.pid, SIGINT);
  // Zero needs a normal exit; a server killed by the signal itself would give 128 + 2 = 130.
  EXPECT_EQ(WaitFor(s.pid, 5), 0);
  close(s.err);
}

TEST(EnetProcess, TwoClientProcessesMeetThroughTheServer) {
  auto port = static_cast<uint16_t>(test::FreeUdpPort());
  ASSERT_NE(port, 0);
  Server s = StartServer({"--port", std::to_string(port)});
  ASSERT_GE(s.pid, 0);
  pid_t server = s.pid;
  int err[] = {s.err};
  std::string log;
  ASSERT_TRUE(ReadUntil(err[0], log, "listening", kStuck)) << log;

  // Both clients start together and the guest may well be first. It watches the lobby until the
  // room is listed, so no order is needed here.
  pid_t host = Spawn([&] { return RunHost(port); });
  pid_t guest = Spawn([&] { return RunGuest(port); });
  // A whole client run gets 4 * 30 = 120 seconds while one wait inside it gives up after 30, so a
  // single stuck step comes back as that client's own code rather than as -1.
  int hostStatus = WaitFor(host, 4 * kStuck);
  int guestStatus = WaitFor(guest, 4 * kStuck);
  // The server is stopped only after it has logged the guest's leaving, since the log is checked
  // further down.
  EXPECT_TRUE(ReadUntil(err[0], log, "'Guest' left room 'enet-room'", kStuck)) << log;
  kill(server, SIGTERM);
  int serverStatus = WaitFor(server, kStuck);
  // The process has ended by now; this collects what it wrote while stopping, which the check for
  // "shutting down" needs.
  ReadUntil(err[0], log, "\n\n", 0.2);
  close(err[0]);

  EXPECT_EQ(hostStatus, 0) << log;
  EXPECT_EQ(guestStatus, 0) << log;
  EXPECT_EQ(serverStatus, 0) << log;
  EXPECT_NE(log.find("room 'enet-room' created by 'Host'"), std::string::npos) << log;
  EXPECT_NE(log.find("'Guest' joined room 'enet-room' as actor 2"), std::string::npos) << log;
  EXPECT_NE(log.find("shutting down"), std::string::npos) << log;
}

}  // namespace
}  // namespace hollow::net
