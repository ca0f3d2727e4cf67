// hollow-relay: a UDP relay with a bad network in it, to put a game behind.
//   hollow-relay --listen P --to HOST:PORT [--delay-ms D] [--jitter-ms J] [--loss PCT]
//                [--duplicate PCT] [--reorder PCT] [--seed N]

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/FaultRelay.h"

namespace {

// OnSignal sets it and main passes it to Run. The two count lines print after Run returns, so the
// program stops through this flag rather than dying in the signal.
std::atomic<bool> g_stop{false};
// A signal can interrupt a thread that holds a lock, and a handler waiting for that same lock
// would hang. The build fails where the atomic would need one.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnSignal(int) {
  g_stop = true;
}

// The casts matter because a variadic call converts nothing to fit %llu, whatever width the
// counters have.
void PrintCounts(const char* way, const hollow::FaultRelay::Counts& c) {
  std::fprintf(
      stderr,
      "hollow-relay: %s: %llu received, %llu sent, %llu lost, %llu duplicated, "
      "%llu reordered, %llu refused by the socket\n",
      way, static_cast<unsigned long long>(c.received), static_cast<unsigned long long>(c.sent),
      static_cast<unsigned long long>(c.lost), static_cast<unsigned long long>(c.duplicated),
      static_cast<unsigned long long>(c.reordered), static_cast<unsigned long long>(c.unsent));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool help = false;
  std::string error;
  // help is tested before options, so a request for the usage exits 0 whether or not options came
  // back.
  auto options = hollow::FaultRelay::ParseArgs(args, help, error);
  if (help) {
    std::fputs(hollow::FaultRelay::Usage(), stdout);
    return 0;
  }
  if (!options) {
    std::fprintf(stderr, "hollow-relay: %s (hollow-relay --help shows the usage)\n", error.c_str());
    return 2;
  }
  hollow::FaultRelay relay(*options);
  if (!relay.Open(error)) {
    std::fprintf(stderr, "hollow-relay: %s\n", error.c_str());
    return 1;
  }
  // The handlers go in once the relay is open. A signal before this point has its default effect
  // and ends the process without counts.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  const hollow::FaultOptions& f = options->faults;
  std::fprintf(stderr,
               "hollow-relay: listening on UDP port %u, passing to %s:%u with %g ms delay, "
               "%g ms jitter, %g%% loss, %g%% duplicated, %g%% reordered, seed %llu\n",
               relay.port(), options->toHost.c_str(), options->toPort, f.delayMs, f.jitterMs,
               f.lossPercent, f.duplicatePercent, f.reorderPercent,
               static_cast<unsigned long long>(f.seed));
  relay.Run(g_stop);
  PrintCounts("to the server", relay.toServer());
  PrintCounts("to the clients", relay.toClients());
  return 0;
}
