// The room service a game starts for itself when no server is given: a hollow-server
// process of its own, beside the game and not inside its frames.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PingProbe.h"
#include "Program.h"
#include "ShellRun.h"
#include "platform/engine/ChildProcess.h"
#include "platform/engine/Prefs.h"
#include "platform/net/FreePorts.h"

namespace hollow::test {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kBuild = HOLLOW_BUILD_DIR;

// The settings a game of `data` starts with: the service's port, and how long a
// service it starts waits for players.
void StoreSettings(const std::string& data, int port, int emptySeconds) {
  // Has to run before the game is started on this folder. Two folders given the same port make
  // their games meet on one service.
  Log log;
  Prefs prefs = Prefs::Open(std::filesystem::path(data) / Prefs::kFileName, log);
  prefs.SetInt("ServerPort", port);
  prefs.SetInt("ServiceEmptySeconds", emptySeconds);
}

// No server address is passed, which is what makes the game look for a service on its stored port
// or start one. `more` goes at the end, after the common arguments.
std::vector<std::string> Game(const std::string& data, const std::vector<std::string>& more = {}) {
  std::vector<std::string> args{kBuild + "/hollow", "--headless", "--scene",   "Menu",
                                "--input",          "-",          "--seconds", "600",
                                "--data-dir",       data};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Returns without waiting, because the outcome differs by test: a service started, a port already
// taken, or a service that could not be started. The caller waits for the line it expects.
void PlayOnline(Program& game, const std::string& name) {
  game.Send("0 type Canvas/MainMenu/NameField " + name +
            "\n0 click Canvas/MainMenu/PlayOnlineButton");
}

// The process id in "... (process N) ...".
int ProcessIn(const std::string& line) {
  size_t at = line.find("(process ");
  // Nine is the length of "(process ", and atoi stops at the bracket: "(process 4242)" gives 4242.
  // A line without it gives 0, which the caller rejects.
  return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 9);
}

bool UdpPortFree(int port) {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  // Binding is the test: it fails while another socket holds the port. A socket that could not be
  // made counts as not free, and the probe's own is closed at once so that it does not hold the
  // port itself.
  const bool free = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (s >= 0) close(s);
  return free;
}

// True once nothing listens on UDP `port` any more, within `seconds`.
bool PortFreed(int port, double seconds) {
  Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(seconds));
  while (Clock::now() < until) {
    if (UdpPortFree(port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string ReadFile(const std::filesystem::path& path) {
  // A file that cannot be opened reads as empty, so a missing log shows up as a failed search for
  // its text.
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ServiceProcessTest, TheServiceAGameStartedOutlivesItsKillAndStopsOnceEmpty) {
  const int port = FreeUdpPort();
  const TempDir dataA, dataB;
  // Both games store the same port, so B finds the service A started. The 2 seconds reappear in
  // the log line checked at the end.
  StoreSettings(dataA.path, port, 2);
  StoreSettings(dataB.path, port, 2);

  Program a("A", Game(dataA.path));
  PlayOnline(a, "Ayla");
  const std::string started = a.WaitFor("net: started the room service");
  ASSERT_FALSE(started.empty()) << a.All();
  EXPECT_NE(started.find("on UDP port " + std::to_string(port)), std::string::npos) << started;
  const int service = ProcessIn(started);
  ASSERT_GT(service, 0) << started;
  ASSERT_FALSE(a.WaitFor("Joined Lobby").empty()) << a.All();
  // The service's log lies in the folder of the game that started it, so it is read from dataA
  // even after A is gone.
  EXPECT_NE(ReadFile(dataA.path + "/room-service.log")
                .find("listening on UDP port " + std::to_string(port)),
            std::string::npos);

  std::printf("A is killed; the service stays and B joins it\n");
  // SIGKILL cannot be caught, so A gets no chance to shut its service down or to tell it goodbye.
  a.Kill(SIGKILL);
  // Gives a service that was tied to its game time to go down with it before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(ChildProcess::Running(service));
  Program b("B", Game(dataB.path));
  PlayOnline(b, "Bora");
  ASSERT_FALSE(b.WaitFor("is taken; joining the room service there").empty()) << b.All();
  ASSERT_FALSE(b.WaitFor("Joined Lobby").empty()) << b.All();
  EXPECT_FALSE(b.Saw("net: started the room service")) << b.All();

  std::printf("B leaves; once A's lost link has timed out, the service stops by itself\n");
  b.CloseInput();
  EXPECT_EQ(b.Wait(), 0);
  const Clock::time_point left = Clock::now();
  // Looks every 100 ms for at most 60 seconds. The wait is long because A's dead link has to time
  // out before the 2 empty seconds can begin.
  for (int i = 0; i < 600 && ChildProcess::Running(service); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(ChildProcess::Running(service));
  std::printf("  it stopped %.1f s after the last player left\n",
              std::chrono::duration<double>(Clock::now() - left).count());
  EXPECT_NE(ReadFile(dataA.path + "/room-service.log").find("no client for 2 s; stopping"),
            std::string::npos);
}

// Both see the port free and start a service; the one whose service could not listen
// joins the other's.
TEST(ServiceProcessTest, TwoGamesStartedTogetherMeetOnOneService) {
  const int port = FreeUdpPort();
  const TempDir dataA, dataB;
  StoreSettings(dataA.path, port, 2);
  StoreSettings(dataB.path, port, 2);
  // Both games are launched before either is told to play online, and the two clicks follow each
  // other without a wait, so both may find the port free.
  Program a("A", Game(dataA.path));
  Program b("B", Game(dataB.path));
  PlayOnline(a, "Ayla");
  PlayOnline(b, "Bora");
  ASSERT_FALSE(a.WaitFor("Joined Lobby").empty()) << a.All();
  ASSERT_FALSE(b.WaitFor("Joined Lobby").empty()) << b.All();
  // Comparing the two flags for inequality asks for exactly one starter: both or neither fails.
  EXPECT_NE(a.Saw("net: started the room service"), b.Saw("net: started the room service"))
      << a.All() << b.All();
  // One room is seen by both: they are on one service.
  a.Send(
      "0 click Canvas/RoomBrowser/CreateButton\n"
      "0.1 type Canvas/CreatePanel/RoomNameField crypt\n"
      "0.2 click Canvas/CreatePanel/MapPicker/Scroll/Content/MapButton\n"
      "0.3 click Canvas/CreatePanel/CreateButton");
  ASSERT_FALSE(a.WaitFor("odadayız").empty()) << a.All();
  const std::string entry = "Canvas/RoomBrowser/List/Scroll/Content/RoomEntry/Count Text.text";
  // B reads 1/4 because it only looks at the list; A is the one player in the room.
  EXPECT_FALSE(b.Ask(entry, "1/4").empty()) << b.All();

  a.CloseInput();
  b.CloseInput();
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.Wait(), 0);
  // The service has to notice that both have left and then wait out its 2 seconds; 10 seconds
  // leave room for that.
  EXPECT_TRUE(PortFreed(port, 10)) << "the service did not stop once both had left";
}

// The median round trip of `count` pings from a client of this test to the service on
// `port`, read as it arrives: what the service itself adds on loopback.
double MedianPingMs(int port, int count) {
  std::vector<double> pings = hollow::test::ProbePings(static_cast<uint16_t>(port), count, 30);
  // Too few answers become a value no limit accepts, so a service that stops answering fails the
  // test instead of giving a median of what came. `count` must be at least 1, as an element is
  // read below.
  if (pings.size() < static_cast<size_t>(count)) return 1e9;
  std::sort(pings.begin(), pings.end());
  // For 30 pings this is index 15, the upper of the two middle values.
  return pings[pings.size() / 2];
}

// --max-fps N: frames of 1/N s, on the real clock.
TEST(ServiceProcessTest, TheGameCanBeHeldToAFrameRate) {
  const TempDir data;
  const std::string hollow = kBuild + "/hollow --data-dir " + data.path;
  Clock::time_point start = Clock::now();
  ShellRun run = RunShell(hollow + " --headless --scene Menu --seconds 2 --max-fps 5");
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_EQ(run.status, 0) << run.output;
  // Two seconds at 5 frames a second are 10 frames of 0.2 s, which must take real time. The upper
  // bound leaves room for starting and stopping the process.
  EXPECT_GE(took, 2.0);
  EXPECT_LT(took, 6.0);
  struct Case {
    const char* args;
    const char* reason;
  } cases[] = {
      {" --headless --scene Menu --max-fps 0", "--max-fps needs a number of frames from 1 to 1000"},
      {" --headless --scene Menu --max-fps many", "--max-fps needs a number of frames"},
      {" --headless --bots 1 --map 0 --mode 3 --max-fps 5", "drop --max-fps"},
      {" --check-map House --max-fps 5", "--check-map runs alone; drop --max-fps"},
  };
  // Arguments that are refused end the program with status 2. The reason is searched for as a
  // substring, so a case may give just the start of the message.
  for (const Case& c : cases) {
    ShellRun bad = RunShell(hollow + c.args);
    EXPECT_EQ(bad.status, 2) << c.args;
    EXPECT_NE(bad.output.find(c.reason), std::string::npos) << c.args << "\n" << bad.output;
  }
}

TEST(ServiceProcessTest, AGameHeldAtFiveFramesASecondDoesNotSlowTheServiceItStarted) {
  const int dedicatedPort = FreeUdpPort();
  Program server("server", {kBuild + "/hollow-server", "--port", std::to_string(dedicatedPort)});
  ASSERT_FALSE(server.WaitFor("listening on UDP port").empty()) << server.All();
  // Measured before the slow game starts, as the baseline for this machine. The dedicated server
  // stays up during the second measurement.
  const double dedicated = MedianPingMs(dedicatedPort, 30);

  const int port = FreeUdpPort();
  const TempDir data;
  StoreSettings(data.path, port, 2);
  Program slow("slow", Game(data.path, {"--max-fps", "5"}));
  PlayOnline(slow, "Ayla");
  ASSERT_FALSE(slow.WaitFor("net: started the room service").empty()) << slow.All();
  ASSERT_FALSE(slow.WaitFor("Joined Lobby").empty()) << slow.All();
  const double started = MedianPingMs(port, 30);
  std::printf(
      "  median ping: %.2f ms to a dedicated server, %.2f ms to the service of a game "
      "at 5 frames a second\n",
      dedicated, started);
  EXPECT_LT(dedicated, 100);
  // A frame lasts 200 ms at this rate, so a service run inside the game's frames would answer far
  // later than the 3 ms allowed over the baseline.
  EXPECT_LE(started, dedicated + 3);

  slow.CloseInput();
  EXPECT_EQ(slow.Wait(), 0);
  EXPECT_TRUE(PortFreed(port, 10));
}

TEST(ServiceProcessTest, AGameWithoutTheServerBesideItSaysWhereItLooked) {
  const TempDir dir;
  const std::string alone = dir.path + "/hollow";
  std::error_code ec;
  // A hard link puts the program in a folder without hollow-server, and unlike a symbolic link it
  // does not lead back to the build folder. Where linking fails, as across file systems, a copy
  // does the same.
  std::filesystem::create_hard_link(kBuild + "/hollow", alone, ec);
  if (ec) std::filesystem::copy_file(kBuild + "/hollow", alone);
  StoreSettings(dir.path, FreeUdpPort(), 2);
  // The child takes its environment at the fork in Program's constructor, so the variable is set
  // just before and removed right after, and later tests do not inherit it.
  setenv("HOLLOW_CONTENT_DIR", HOLLOW_CONTENT_DIR, 1);
  Program game("game", {alone, "--headless", "--scene", "Menu", "--input", "-", "--seconds", "600",
                        "--data-dir", dir.path});
  unsetenv("HOLLOW_CONTENT_DIR");
  PlayOnline(game, "Ayla");
  const std::string error = game.WaitFor("cannot start the room service");
  // If the wait ran out, the line is empty and this search fails too, so no separate check is
  // needed.
  EXPECT_NE(error.find(dir.path + "/hollow-server is missing"), std::string::npos) << game.All();
  // The panel says the connection could not be made, and the game runs on.
  game.CloseInput();
  EXPECT_EQ(game.Wait(), 0) << game.All();
}

// hollow-server --exit-when-empty S: a service nobody reaches goes away by itself.
TEST(ServiceProcessTest, AServiceNobodyReachesStopsByItself) {
  const std::string server = kBuild + "/hollow-server";
  const std::string port = std::to_string(FreeUdpPort());
  Clock::time_point start = Clock::now();
  // `timeout` exits with 124 when it has to end the command, so status 0 shows that the server
  // stopped by itself within the 20 seconds.
  ShellRun run = RunShell("timeout 20 " + server + " --port " + port + " --exit-when-empty 1");
  double took = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("no client for 1 s; stopping"), std::string::npos) << run.output;
  // The server may not leave before its 1 empty second is over; the upper bound includes its
  // start.
  EXPECT_GE(took, 1.0);
  EXPECT_LT(took, 5.0);

  struct Case {
    const char* args;
    const char* reason;
  } cases[] = {
      {"--port 1 --exit-when-empty 0", "--exit-when-empty needs a number of seconds"},
      {"--port 1 --exit-when-empty 5 --shards 2", "--exit-when-empty goes without --shards"},
      {"--port 1 --ready-fd 977", "--ready-fd 977 is not an open file descriptor"},
      {"--port 1 --game-version", "--game-version needs"},
  };
  for (const Case& c : cases) {
    ShellRun bad = RunShell(server + " " + c.args);
    EXPECT_EQ(bad.status, 2) << c.args;
    EXPECT_NE(bad.output.find(c.reason), std::string::npos) << c.args << "\n" << bad.output;
  }
  ShellRun help = RunShell(server + " --help");
  EXPECT_NE(help.output.find("--exit-when-empty S"), std::string::npos) << help.output;
}

}  // namespace
}  // namespace hollow::test
