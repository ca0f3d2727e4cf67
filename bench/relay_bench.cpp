// The bad-network proof's match (tests/apps/RelayMatch.h: a room service, a bot's room
// in hard mode and two headless games through hollow-relay at 100 ms round trip),
// played without loss and with 5 % loss: its real time from the first day to the end,
// the days, the result, and whether the two games agreed at every day's end. The
// match's length is mostly the bot's: the games walk into the monster each day, the
// bot hides from it.
//
//   relay_bench            one match of each (make bench)
//   relay_bench --runs R   R matches of each
//
// On this machine (shared, 15 cores), 100 ms round trip: without loss 135.9 s, won by
// the main door on day 4; with 5 % loss 159.1 s, won on day 3, and in another run
// 415.1 s, lost after day 5. The two games agreed at every day's end each time. Loss
// barely shows in the time: the bot's play decides it (its hiding, where the items
// lie), so compare several runs, not one.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "apps/RelayMatch.h"

int main(int argc, char** argv) {
  int runs = 1;
  if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) {
    runs = std::atoi(argv[2]);
  } else if (argc != 1) {
    runs = 0;
  }
  if (runs < 1) {
    std::fprintf(stderr, "usage: relay_bench [--runs R]\n");
    return 2;
  }
  std::string server = hollow::net::bench::ServerPath();
  const std::string build = server.substr(0, server.rfind('/'));
  struct Row {
    double loss;
    std::vector<std::string> lines;
  } rows[] = {{0, {}}, {5, {}}};
  for (Row& row : rows)
    for (int k = 0; k < runs; ++k) {
      hollow::test::RelayMatchOptions options;
      options.lossPercent = row.loss;
      options.seed = 29 + static_cast<uint64_t>(k);
      hollow::test::RelayMatchRun run = hollow::test::PlayRelayMatch(build, options);
      char line[512];
      if (!run.failure.empty()) {
        std::snprintf(line, sizeof line, "%4.0f%% %8s  failed: %s", row.loss, "-",
                      run.failure.c_str());
      } else {
        std::vector<std::string> differ = hollow::test::Disagreements(run);
        std::string agreed = differ.empty() ? "yes" : "no (" + differ.front() + ")";
        std::snprintf(line, sizeof line, "%4.0f%% %8.1f %5zu  %-40s %s", row.loss, run.seconds,
                      run.endsA.size(), run.result.c_str(), agreed.c_str());
      }
      row.lines.push_back(line);
    }
  std::printf("%5s %8s %5s  %-40s %s\n", "loss", "real s", "days", "result", "agreed");
  for (const Row& row : rows)
    for (const std::string& line : row.lines) std::printf("%s\n", line.c_str());
  return 0;
}
