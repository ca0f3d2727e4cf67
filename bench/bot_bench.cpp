// Whole bot matches, headless, on one core: House in room mode 1 (hard) with 1, 2 and
// 4 bots, every bot's World in this process on the memory transport. Each row plays a
// few matches (item places, the monster's and the bots' choices are random each time)
// and prints the median and the range of game seconds simulated per wall second over
// the play, with each match's result.
//
//   bot_bench                 3 matches a row, each for at most 20 game s of play (make bench)
//   bot_bench --seconds S     at most S game seconds of play (0: until the match ends)
//   bot_bench --bots N        only the row of N bots
//   bot_bench --runs R        R matches a row
//   bot_bench --seed S        the k-th match of a row seeded S + k: the same matches again,
//                             for comparing two builds on the same play
//
// The goal: a whole five-day match of four bots in under 10 s of wall time. Where the
// time goes now (perf, a seeded match of four bots, their Worlds at 20 frames and
// physics steps a second): the collider sync under a third, before each physics step
// and each query (a read of every collider's fields, a cache miss each, and the new
// bounds of what moved, whose pairs the broadphase finds at once: half of it), the rest
// of the physics steps a fifth (the pairs of the characters, the ragdolls and the
// monster's sensing sphere), the queries a fifth (the characters' sweeps, the rays of
// the crosshair, the monster and the bots' eyes), the bots' own thinking an eighth
// (half of it listing the scene's things once a second), the network and the garage
// chaser's cone the rest.
// This machine's timings swing by half from run to run when it is shared: compare
// builds on the same --seed, several times.

#include <algorithm>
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

Row Play(int bots, std::optional<double> seconds, std::optional<uint64_t> seed) {
  Row row;
  row.bots = bots;
  hollow::BotMatch match(
      bots, [](const std::string&) {}, std::nullopt, seed);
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

double Rate(const Row& r) {
  return r.playWall > 0 ? r.gameSeconds / r.playWall : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<double> seconds = 20;
  std::vector<int> counts = {1, 2, 4};
  int runs = 3;
  std::optional<uint64_t> seed;
  bool usable = argc % 2 == 1;  // options and their values come in pairs
  for (int i = 1; usable && i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) {
      double s = std::atof(argv[i + 1]);
      seconds = s > 0 ? std::optional<double>(s) : std::nullopt;
    } else if (std::strcmp(argv[i], "--bots") == 0) {
      counts = {std::atoi(argv[i + 1])};
    } else if (std::strcmp(argv[i], "--runs") == 0) {
      runs = std::max(1, std::atoi(argv[i + 1]));
    } else if (std::strcmp(argv[i], "--seed") == 0) {
      seed = std::strtoull(argv[i + 1], nullptr, 10);
    } else {
      usable = false;
    }
  }
  if (!usable) {
    std::fprintf(stderr, "usage: bot_bench [--seconds S] [--bots N] [--runs R] [--seed S]\n");
    return 2;
  }
  std::printf("%-5s %5s %10s %10s %12s %14s  %s\n", "bots", "runs", "game s", "wall s",
              "median gs/ws", "range gs/ws", "results (day, wall s)");
  for (int bots : counts) {
    std::vector<Row> rows;
    for (int k = 0; k < runs; ++k)
      rows.push_back(Play(bots, seconds, seed ? std::optional<uint64_t>(*seed + k) : std::nullopt));
    std::vector<double> rates;
    double game = 0, wall = 0;
    std::string results;
    for (const Row& r : rows) {
      rates.push_back(Rate(r));
      game += r.gameSeconds;
      wall += r.playWall;
      std::string what = r.result.substr(r.result.find(':') + 2);
      char tail[64];
      std::snprintf(tail, sizeof tail, " (%d, %.1f)", r.days, r.playWall);
      results += (results.empty() ? "" : "; ") + what + tail;
    }
    std::sort(rates.begin(), rates.end());
    double median = rates.size() % 2 ? rates[rates.size() / 2]
                                     : (rates[rates.size() / 2 - 1] + rates[rates.size() / 2]) / 2;
    char range[40];
    std::snprintf(range, sizeof range, "%.1f-%.1f", rates.front(), rates.back());
    std::printf("%-5d %5d %10.1f %10.2f %12.2f %14s  %s\n", bots, runs, game, wall, median, range,
                results.c_str());
    std::fflush(stdout);
  }
  return 0;
}
