// The real hollow-server with --shards: clients on different shards meet in one room.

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
#include <functional>
#include <string>
#include <vector>

#include "platform/net/EnetClientTransport.h"
#include "platform/net/FreePorts.h"
#include "platform/net/NetClient.h"
#include "platform/net/RoomConnection.h"

namespace hollow::net {
namespace {

using Clock = std::chrono::steady_clock;

// Waits are for events; the limit only ends a run that is stuck (wide for busy machines).
constexpr double kStuck = 30;

// A child process and the read end of the pipe on its stderr. Both stay -1 when no pipe could be
// made, and the tests check `pid` before going on.
struct Server {
  pid_t pid = -1;
  int err = -1;
  std::string text;  ///< what it has written to stderr so far

  // Text is kept between calls, so a needle that arrived during an earlier wait is found at once.
  bool ReadUntil(const std::string& needle, double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (text.find(needle) == std::string::npos && Clock::now() < deadline) {
      pollfd p{err, POLLIN, 0};
      // Waiting in slices of 50 ms brings the deadline up for checking even when the server is
      // silent. A timeout and an interrupted poll both go round again.
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      ssize_t n = read(err, buf, sizeof buf);
      // Zero is the end of the pipe: the child has closed its stderr and nothing more can come.
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    return text.find(needle) != std::string::npos;
  }
  // Gives the exit code, or 128 plus the signal number if a signal ended the child (143 for
  // SIGTERM), or -1 if it had to be killed at the deadline.
  int Wait(double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (Clock::now() < deadline) {
      if (waitpid(pid, &status, WNOHANG) == pid)
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      usleep(10 * 1000);
    }
    kill(pid, SIGKILL);
    // This wait blocks until the killed child is reaped, so no zombie is left behind.
    waitpid(pid, &status, 0);
    return -1;
  }
};

Server Start(const std::vector<std::string>& args) {
  int err[2];
  if (pipe(err) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], STDERR_FILENO);
    // After dup2 the child writes through STDERR_FILENO, so neither of the original pipe ends is
    // needed.
    close(err[0]);
    close(err[1]);
    // The pointers lead into `args`, which stays alive up to execv, and the list must end with a
    // null.
    std::vector<char*> argv{const_cast<char*>("hollow-server")};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(HOLLOW_BUILD_DIR "/hollow-server", argv.data());
    // Reached when execv fails. _exit skips the exit handlers and the buffered output that the
    // fork copied from the test process.
    _exit(127);
  }
  // While the parent kept its own write end open, ReadUntil would not see the end of the pipe
  // after the child exits.
  close(err[1]);
  return Server{pid, err[0], {}};
}

/// Clients driven together until `done` holds; false when stuck.
struct Clients {
  // all[i] and events[i] belong to the same client, so both lists need the same length.
  std::vector<RoomConnection*> all;
  std::vector<std::vector<NetEvent>> events;

  // Every connection gets its turn in each round, as one client's progress can depend on
  // another's. Events are moved into `events` and stay there for Got to search.
  bool RunUntil(const std::function<bool()>& done) {
    auto deadline = Clock::now() + std::chrono::duration<double>(kStuck);
    while (Clock::now() < deadline) {
      for (size_t i = 0; i < all.size(); ++i) {
        all[i]->Flush();
        all[i]->Poll(2);
        NetEvent e;
        while (all[i]->NextEvent(e)) events[i].push_back(std::move(e));
      }
      if (done()) return true;
    }
    return false;
  }
  template <class E>
  std::vector<E> Got(size_t i) const {
    std::vector<E> out;
    for (const auto& e : events[i])
      if (auto* p = std::get_if<E>(&e)) out.push_back(*p);
    return out;
  }
};

TEST(ShardedServer, ClientsOnTwoShardsMeetInOneRoomAndAStopEndsBothCleanly) {
  // The shards take consecutive ports starting at this one, so two free ports in a row are needed.
  auto port = static_cast<uint16_t>(test::FreeUdpPorts(2));
  ASSERT_NE(port, 0);
  Server s = Start({"--port", std::to_string(port), "--shards", "2"});
  ASSERT_GE(s.pid, 0);
  ASSERT_TRUE(s.ReadUntil("2 shards on UDP ports", 10)) << s.text;

  RoomConnection host(std::make_unique<EnetClientTransport>("127.0.0.1", port, 5000));
  // The guest dials the second port, so the two clients start on different shards.
  RoomConnection guest(
      std::make_unique<EnetClientTransport>("127.0.0.1", static_cast<uint16_t>(port + 1), 5000));
  host.SetDialer(NetClient::DialEnet);
  guest.SetDialer(NetClient::DialEnet);
  Clients c{{&host, &guest}, {{}, {}}};
  ASSERT_TRUE(host.Connect("1.0", "Host"));
  ASSERT_TRUE(guest.Connect("1.0", "Guest"));
  ASSERT_TRUE(c.RunUntil([&] { return host.connected() && guest.connected(); })) << s.text;

  RoomOptions o;
  o.maxPlayers = 4;
  o.customProperties = {{"mode", Value(int32_t{2})}};
  o.lobbyKeys = {"mode"};
  ASSERT_TRUE(host.CreateRoom("crypt", o));
  ASSERT_TRUE(guest.JoinLobby());
  // The room is made through the host's shard and must show up in the lobby the guest sees through
  // the other one before the guest joins by name.
  auto listed = [&] {
    const auto& rooms = guest.roomList();
    return std::any_of(rooms.begin(), rooms.end(), [](const auto& r) { return r.name == "crypt"; });
  };
  ASSERT_TRUE(c.RunUntil([&] { return host.inRoom() && listed(); })) << s.text;
  ASSERT_TRUE(guest.JoinRoom("crypt"));
  ASSERT_TRUE(c.RunUntil([&] { return guest.inRoom() && host.players().size() == 2; })) << s.text;
  EXPECT_TRUE(c.Got<JoinFailedEvent>(1).empty());
  // The server's own log shows that a client was sent across; meeting in one room would not prove
  // that by itself.
  EXPECT_TRUE(s.ReadUntil("' sent to 127.0.0.1:", 2)) << "nobody moved: " << s.text;

  ASSERT_TRUE(host.Rpc(5, "GetMessage", {Value("merhaba")}, RpcTarget::All));
  ASSERT_TRUE(guest.Rpc(5, "Reply", {Value(int32_t{42})}, RpcTarget::All));
  ASSERT_TRUE(c.RunUntil([&] {
    return !c.Got<RpcReceivedEvent>(0).empty() && !c.Got<RpcReceivedEvent>(1).empty();
  })) << s.text;
  // Both sides called All, and the first call each receives is the other side's.
  EXPECT_EQ(c.Got<RpcReceivedEvent>(0)[0].method, "Reply");
  EXPECT_EQ(c.Got<RpcReceivedEvent>(1)[0].method, "GetMessage");
  // The behaviours saw one connection each.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(c.Got<ConnectedEvent>(i).size(), 1u) << i;
    EXPECT_TRUE(c.Got<DisconnectedEvent>(i).empty()) << i;
  }

  kill(s.pid, SIGTERM);
  // The clients must keep polling after the signal, or they would not hear the reason for the
  // shutdown.
  ASSERT_TRUE(c.RunUntil([&] { return !host.connected() && !guest.connected(); })) << s.text;
  for (size_t i = 0; i < 2; ++i) {
    auto gone = c.Got<DisconnectedEvent>(i);
    ASSERT_EQ(gone.size(), 1u) << i;
    EXPECT_EQ(gone[0].cause, DisconnectCause::ServerShutdown) << i;
  }
  EXPECT_EQ(s.Wait(10), 0) << s.text;
  // The process is gone, but what it wrote stays in the pipe until it is read here.
  s.ReadUntil("shut down", 1);
  EXPECT_NE(s.text.find("shut down"), std::string::npos) << s.text;
  close(s.err);
}

TEST(ShardedServer, ShardFlagsThatCannotWorkExitWithTwoAndOneLine) {
  // The shard counts 0 and 65 are out of range, and port 65535 leaves no port number for a second
  // shard.
  const std::vector<std::vector<std::string>> cases = {
      {"--port", "7000", "--shards", "0"},
      {"--port", "7000", "--shards", "65"},
      {"--port", "65535", "--shards", "2"},
      {"--port", "7000", "--public-host", "example"},
      {"--port", "7000", "--shards", "2", "--public-host", ""},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    Server s = Start(args);
    ASSERT_GE(s.pid, 0);
    // 2 also tells a refusal by the server apart from the 127 of a failed execv.
    EXPECT_EQ(s.Wait(5), 2);
    // The needle is not expected; the call just collects stderr until the pipe ends or the time is
    // up.
    s.ReadUntil("never", 0.2);
    close(s.err);
    EXPECT_EQ(std::count(s.text.begin(), s.text.end(), '\n'), 1) << s.text;
    EXPECT_EQ(s.text.rfind("hollow-server: ", 0), 0u) << s.text;
  }
}

}  // namespace
}  // namespace hollow::net
