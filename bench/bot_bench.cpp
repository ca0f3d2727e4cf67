// Whole bot matches, headless, on one core: House in room mode 1 (hard) with 1, 2 and
// 4 bots, every bot's World in this process on the memory transport. For each it
// prints the game seconds simulated per wall second, for the match's loading (scene,
// navigation mesh from its cache) and its play, and the result.
//
//   bot_bench                 each match for at most 20 game seconds of play (make bench)
//   bot_bench --seconds S     at most S game seconds of play (0: until the match ends)
//   bot_bench --bots N        only the match of N bots
//
// The goal: a whole five-day match of four bots in under 10 s of wall time. Where the
// time goes (perf, four bots): the garage chaser's vision cone casts 120 rays a frame in
// every World, and each ray first brings every collider's pose up to date, walking the
// transform parents; that is nearly nine tenths of the run. The bots' own thinking is
// about one hundredth.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bots/BotMatch.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kHouse = 0;
constexpr int32_t kHard = 1;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Row {
  int bots = 0;
  double loadWall = 0;
  double gameSeconds = 0;
  double playWall = 0;
  int days = 0;
  std::string result;
};

Row Play(int bots, std::optional<double> seconds) {
  Row row;
  row.bots = bots;
  hollow::BotMatch match(bots, [](const std::string&) {});
  std::string error;
  Clock::time_point start = Clock::now();
  if (!match.Start(kHouse, kHard, error)) {
    std::fprintf(stderr, "bot_bench: %s\n", error.c_str());
    std::exit(1);
  }
  row.loadWall = Since(start);
  start = Clock::now();
  row.result = match.Play(seconds);
  row.playWall = Since(start);
  row.gameSeconds = match.seconds();
  row.days = match.day();
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<double> seconds = 20;
  std::vector<int> counts = {1, 2, 4};
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) {
      double s = std::atof(argv[i + 1]);
      seconds = s > 0 ? std::optional<double>(s) : std::nullopt;
    } else if (std::strcmp(argv[i], "--bots") == 0) {
      counts = {std::atoi(argv[i + 1])};
    } else {
      std::fprintf(stderr, "usage: bot_bench [--seconds S] [--bots N]\n");
      return 2;
    }
  }
  std::printf("%-5s %10s %10s %10s %14s %5s  %s\n", "bots", "load s", "game s", "wall s",
              "game s/wall s", "days", "result");
  for (int bots : counts) {
    Row r = Play(bots, seconds);
    std::printf("%-5d %10.2f %10.1f %10.2f %14.2f %5d  %s\n", r.bots, r.loadWall, r.gameSeconds,
                r.playWall, r.playWall > 0 ? r.gameSeconds / r.playWall : 0.0, r.days,
                r.result.c_str());
    std::fflush(stdout);
  }
  return 0;
}
