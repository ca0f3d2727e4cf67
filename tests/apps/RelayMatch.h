#pragma once
// A whole hard-mode match of House with the real programs over a bad network: a room
// service, a room held by a bot (its host, so the monster's brain runs there) and two
// headless games that join it through hollow-relay. Each game walks its character
// into the monster every day, so the days end as fast as the rules let them. Each game
// prints a line at every day's end (DayEndReport); the two lists are then held
// against each other. The proof and the bench play it.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "apps/Program.h"
#include "platform/net/FreePorts.h"

namespace hollow::test {

struct RelayMatchOptions {
  double delayMs = 50;  ///< each way
  double jitterMs = 5;
  double lossPercent = 5;
  uint64_t seed = 29;
  /// Real seconds the match may take once it has begun: the bot's hiding makes a day
  /// last up to a minute or two.
  double limitSeconds = 600;
};

struct RelayMatchRun {
  std::string failure;                    ///< empty when the match was played to its end
  std::vector<std::string> endsA, endsB;  ///< each game's "day end: " lines
  std::vector<std::string> overA, overB;  ///< each game's "match over: " line
  std::string result;                     ///< the bot host's "match result: " line
  double seconds = 0;                     ///< real time from the first day to the end
  std::string logs;                       ///< every program's output, for a failure
};

namespace relay_match {

// One "day end: ..." line, in its parts.
struct DayEnd {
  std::string day, dead, alive, doors;
  bool monster = false;
  double x = 0, y = 0, z = 0;
};

inline DayEnd Parse(const std::string& line) {
  DayEnd d;
  size_t head = line.find("day end: ");
  std::string rest = head == std::string::npos ? line : line.substr(head + 9);
  for (size_t at = 0; at <= rest.size();) {
    size_t end = rest.find("; ", at);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(at, end - at);
    auto after = [&](const std::string& word) { return part.substr(word.size()); };
    if (part.starts_with("day ")) d.day = after("day ");
    if (part.starts_with("dead ")) d.dead = after("dead ");
    if (part.starts_with("alive ")) d.alive = after("alive ");
    if (part.starts_with("doors open ")) d.doors = after("doors open ");
    if (part.starts_with("monster ") && part != "monster none")
      d.monster = std::sscanf(part.c_str(), "monster %lf %lf %lf", &d.x, &d.y, &d.z) == 3;
    at = end + 2;
  }
  return d;
}

}  // namespace relay_match

/// Metres the two games may see the monster apart at a day's end.
inline constexpr double kMonsterAgreement = 0.5;

/// What the two games' day ends disagree on, one line each; empty when they agree
/// (the same number of days, and at each the day, the dead, the living, the open doors
/// and the monster within kMonsterAgreement).
inline std::vector<std::string> Disagreements(const RelayMatchRun& run) {
  std::vector<std::string> out;
  if (run.endsA.size() != run.endsB.size())
    out.push_back("A saw " + std::to_string(run.endsA.size()) + " day ends, B " +
                  std::to_string(run.endsB.size()));
  for (size_t i = 0; i < std::min(run.endsA.size(), run.endsB.size()); ++i) {
    relay_match::DayEnd a = relay_match::Parse(run.endsA[i]), b = relay_match::Parse(run.endsB[i]);
    std::string at = "day end " + std::to_string(i + 1) + ": ";
    if (a.day != std::to_string(i + 1)) out.push_back(at + "A is on day " + a.day);
    if (a.day != b.day) out.push_back(at + "the day: " + a.day + " / " + b.day);
    if (a.dead != b.dead) out.push_back(at + "the dead: " + a.dead + " / " + b.dead);
    if (a.alive != b.alive) out.push_back(at + "the living: " + a.alive + " / " + b.alive);
    if (a.doors != b.doors) out.push_back(at + "the doors: " + a.doors + " / " + b.doors);
    if (a.monster != b.monster) {
      out.push_back(at + "the monster is there for one of them only");
    } else if (a.monster) {
      double apart = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                               (a.z - b.z) * (a.z - b.z));
      if (apart > kMonsterAgreement)
        out.push_back(at + "the monster " + std::to_string(apart) + " m apart");
    }
  }
  return out;
}

/// Plays the match; `build` is the build folder with the three programs.
inline RelayMatchRun PlayRelayMatch(const std::string& build, const RelayMatchOptions& options) {
  RelayMatchRun run;
  auto fail = [&](const std::string& why, std::initializer_list<const Program*> programs) {
    run.failure = why;
    for (const Program* p : programs) run.logs += p->All();
    return run;
  };
  auto number = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return std::string(text);
  };
  const int ports = FreeUdpPorts(2);
  if (ports <= 0) return fail("no two free UDP ports", {});
  const std::string service = std::to_string(ports), relayPort = std::to_string(ports + 1);
  Program server("server", {build + "/hollow-server", "--port", service});
  if (server.WaitFor("listening on UDP port " + service).empty())
    return fail("the room service did not start", {&server});
  Program relay("relay",
                {build + "/hollow-relay", "--listen", relayPort, "--to", "127.0.0.1:" + service,
                 "--delay-ms", number(options.delayMs), "--jitter-ms", number(options.jitterMs),
                 "--loss", number(options.lossPercent), "--seed", std::to_string(options.seed)});
  if (relay.WaitFor("hollow-relay: listening").empty())
    return fail("the relay did not start", {&relay});

  const TempDir dataBots("hollow-badnet"), dataA("hollow-badnet"), dataB("hollow-badnet");
  Program bots("bots",
               {build + "/hollow", "--headless", "--bots", "1", "--guests", "2", "--map", "0",
                "--mode", "1", "--server", "127.0.0.1:" + service, "--data-dir", dataBots.path});
  if (bots.WaitFor("waits for 2 more players", 60).empty())
    return fail("the bot did not open its room", {&bots});
  auto game = [&](const std::string& data) {
    return std::vector<std::string>{
        build + "/hollow", "--headless", "--server",   "127.0.0.1:" + relayPort,
        "--scene",         "Menu",       "--input",    "-",
        "--seconds",       "1200",       "--data-dir", data};
  };
  Program a("A", game(dataA.path)), b("B", game(dataB.path));
  // Joins the listed room and gets ready in seat `actor` (the bot has 1). The last one
  // ready starts the match, so the room view may be gone before it shows the tick.
  auto join = [](Program& p, const std::string& name, int actor) {
    p.Send("0 type Canvas/MainMenu/NameField " + name +
           "\n0 click Canvas/MainMenu/PlayOnlineButton");
    if (p.WaitFor("Joined Lobby", 60).empty()) return false;
    const std::string entry = "Canvas/RoomBrowser/List/Scroll/Content/RoomEntry";
    if (p.Ask(entry + "/Count Text.text", "/3", 60).empty()) return false;
    p.Send("0 click " + entry);
    if (p.WaitFor("odadayız", 60).empty()) return false;
    // The list shows its seat a moment after the join; one press, as a second undoes it.
    const std::string ready =
        "Canvas/RoomView/Players/List/PlayerEntry" + std::to_string(actor) + "/ReadyButton";
    if (p.Ask(ready + " Button.interactable", "= true", 60).empty()) return false;
    p.Send("0 click " + ready);
    return true;
  };
  if (!join(a, "Ayla", 2)) return fail("Ayla did not get into the room", {&a, &bots});
  if (!join(b, "Bora", 3)) return fail("Bora did not get into the room", {&b, &bots});
  if (a.WaitFor("GameStarted durumu: True", 90).empty() ||
      b.WaitFor("GameStarted durumu: True", 90).empty())
    return fail("the first day did not begin", {&a, &b, &bots});

  const Clock::time_point began = Clock::now();
  struct Walker {
    Program* game;
    size_t sent = 0;
    Clock::time_point last{};
  } walkers[] = {{&a}, {&b}};
  auto over = [](const Program& p) { return !p.Matching("match over: ").empty(); };
  const Clock::time_point giveUp = began + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(options.limitSeconds));
  while (!(over(a) && over(b)) && Clock::now() < giveUp) {
    for (Walker& w : walkers) {
      w.game->Poll(0.1);
      // A walk ends on arriving, when its time runs out (no character before the day
      // begins or once dead) or at once while there is no monster.
      bool walking = w.game->Matching("walkto Enemy:").size() < w.sent;
      if (!walking && !over(*w.game) && Clock::now() - w.last > std::chrono::seconds(1)) {
        w.game->Send("0 walkto Enemy 15");
        ++w.sent;
        w.last = Clock::now();
      }
    }
    bots.Poll(0);
    relay.Poll(0);
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - began).count();
  run.endsA = a.Matching("day end: ");
  run.endsB = b.Matching("day end: ");
  run.overA = a.Matching("match over: ");
  run.overB = b.Matching("match over: ");
  if (!over(a) || !over(b))
    return fail("the match did not end in " + number(options.limitSeconds) + " s", {&a, &b, &bots});
  run.result = bots.WaitFor("match result: ", 60);
  if (run.result.empty()) return fail("the bot told no result", {&bots});
  return run;
}

}  // namespace hollow::test
