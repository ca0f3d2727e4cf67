// The room outlives its host: a real hollow-server, a host that is one bot in a game
// of its own and a headless guest, over UDP. The host's game is killed outright in the
// middle of day 1; the guest's game takes the match over and plays it to its end.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Program.h"
#include "platform/net/FreePorts.h"

namespace {

using hollow::test::Clock;
using hollow::test::Program;
using hollow::test::TempDir;

double SecondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

struct Point {
  double x, y, z;
};

/// The monster where the guest's game has it now; nothing when there is none.
std::optional<Point> Monster(Program& guest) {
  guest.Send("0 print Enemy Transform.position");
  std::string line = guest.WaitFor("Enemy Transform.position", 5);
  Point p{};
  size_t at = line.find("= (");
  if (at == std::string::npos) return std::nullopt;
  if (std::sscanf(line.c_str() + at, "= (%lf, %lf, %lf)", &p.x, &p.y, &p.z) != 3)
    return std::nullopt;
  return p;
}

TEST(HandOverProofTest, AHostKilledInDayOneLeavesAGuestThatPlaysTheMatchToItsEnd) {
  const std::string build = HOLLOW_BUILD_DIR;
  const std::string port = std::to_string(hollow::test::FreeUdpPort());
  const std::string server = "127.0.0.1:" + port;
  const TempDir hostData, guestData;
  Program service("server", {build + "/hollow-server", "--port", port});
  ASSERT_FALSE(service.WaitFor("listening on UDP port " + port).empty()) << service.All();
  // Hard mode on the house; the bot opens the room and starts once the guest is ready.
  Program host("host", {build + "/hollow", "--headless", "--bots", "1", "--map", "0", "--mode", "1",
                        "--guests", "1", "--server", server, "--seconds", "600", "--data-dir",
                        hostData.path});
  ASSERT_FALSE(host.WaitFor("waits for 1 more players").empty()) << host.All();
  Program guest("guest", {build + "/hollow", "--headless", "--server", server, "--scene", "Menu",
                          "--input", "-", "--seconds", "300", "--data-dir", guestData.path});

  std::printf("The guest joins the bot's room from its browser and gets ready\n");
  guest.Send("0 type Canvas/MainMenu/NameField Ayla\n0 click Canvas/MainMenu/PlayOnlineButton");
  ASSERT_FALSE(guest.WaitFor("Joined Lobby").empty()) << guest.All();
  const std::string entry = "Canvas/RoomBrowser/List/Scroll/Content/RoomEntry";
  ASSERT_FALSE(guest.Ask(entry + "/Count Text.text", "1/2").empty()) << guest.All();
  guest.Send("0 click " + entry);
  ASSERT_FALSE(guest.WaitFor("odadayız").empty()) << guest.All();
  guest.Send("0 click Canvas/RoomView/Players/List/PlayerEntry2/ReadyButton");
  ASSERT_FALSE(guest.WaitFor("GameStarted durumu: True", 60).empty()) << guest.All() << host.All();

  std::printf("Day 1 runs; the host's game is killed while its monster walks\n");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // Not while it stands at a door: a new host's brain would wait its 2 s there again.
  std::optional<Point> before = Monster(guest);
  for (Clock::time_point start = Clock::now(); SecondsSince(start) < 20;) {
    std::optional<Point> now = Monster(guest);
    ASSERT_TRUE(before && now) << guest.All();
    if (std::abs(now->x - before->x) + std::abs(now->z - before->z) > 0.05) break;
    before = now;
  }
  host.Kill(SIGKILL);
  const Clock::time_point killed = Clock::now();
  std::optional<double> noticed, moving;
  std::optional<Point> last;
  while (!moving && SecondsSince(killed) < 10) {
    std::optional<Point> now = Monster(guest);
    ASSERT_TRUE(now) << guest.All();
    if (!noticed && guest.Saw("the host left during day 1")) noticed = SecondsSince(killed);
    // The states already on their way still move it a little: only the new host's own
    // steering counts.
    if (noticed && last && std::abs(now->x - last->x) + std::abs(now->z - last->z) > 0.02)
      moving = SecondsSince(killed);
    last = now;
  }
  ASSERT_TRUE(noticed) << guest.All();
  ASSERT_TRUE(moving) << guest.All();
  std::printf("  the guest took over %.2f s after the kill; the monster moved again %.2f s after\n",
              *noticed, *moving);
  RecordProperty("kill_to_new_host_ms", static_cast<int>(*noticed * 1000));
  RecordProperty("kill_to_monster_moving_ms", static_cast<int>(*moving * 1000));
  EXPECT_LT(*moving, 2.0);

  std::printf("Each day the guest walks into the monster; the last day's end loses the match\n");
  for (int day = 1; day <= 5; ++day) {
    if (day > 1) {
      ASSERT_FALSE(guest.WaitFor("GameStarted durumu: True", 20).empty()) << day << guest.All();
    }
    bool ended = false;
    for (int attempt = 0; attempt < 5 && !ended; ++attempt) {
      std::optional<Point> m = Monster(guest);
      ASSERT_TRUE(m) << day << guest.All();
      guest.Send("0 place " + std::to_string(m->x + 0.4) + " " + std::to_string(m->y) + " " +
                 std::to_string(m->z) + " 0");
      ended = !guest.WaitFor("day ended", 6).empty();
    }
    ASSERT_TRUE(ended) << "day " << day << "\n" << guest.All();
  }
  ASSERT_FALSE(guest.Ask("Canvas/LoseUI/Countdown Text.text", "Lobiye dönmeye").empty())
      << guest.All();
  EXPECT_FALSE(guest.Saw("already used")) << guest.All();
  EXPECT_FALSE(guest.Saw("no patrol point to pick")) << guest.All();
  guest.CloseInput();
}

}  // namespace
