// hollow-server: the room service on its own, over ENet.
//   hollow-server --port P [--limits FILE] [--<limit> V]...   (limits: ServiceLimits.h)

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/engine/Log.h"
#include "platform/net/EnetServerTransport.h"
#include "platform/net/ServiceHost.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

constexpr const char* kUsage =
    "usage: hollow-server --port P [--limits FILE] [--max-rooms N] [--<limit> V]...";

int Fail(const std::string& why) {
  std::cerr << "hollow-server: " << why << " (" << kUsage << ")\n";
  return 2;
}

/// A whole decimal number in [lo, hi], nothing else.
bool ParseInt(std::string_view text, long lo, long hi, long& out) {
  if (text.empty() || text.size() > 10) return false;
  long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long port = -1;
  hollow::net::ServiceConfig config;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string limitError;
    auto limit = hollow::net::TakeLimitFlag(argc, argv, i, config.limits, limitError);
    if (limit == hollow::net::LimitFlag::Bad) return Fail(limitError);
    if (limit == hollow::net::LimitFlag::Taken) continue;
    if (arg == "--port") {
      if (i + 1 >= argc) return Fail(std::string(arg) + " needs a value");
      std::string_view value = argv[++i];
      long v = 0;
      if (!ParseInt(value, 1, 65535, v))
        return Fail("--port '" + std::string(value) + "' is not a port number in 1..65535");
      port = v;
    } else {
      return Fail("unknown argument '" + std::string(arg) + "'");
    }
  }
  if (port < 0) return Fail("--port is missing");

  hollow::Log log;
  log.SetSink([](const hollow::LogEntry& e) {
    std::cerr << "[" << hollow::LevelName(e.level) << "] " << e.text << "\n";
  });

  hollow::net::EnetServerOptions options;
  options.port = static_cast<uint16_t>(port);
  // Room above the service's limit, so the peers past it hear why they are refused.
  options.maxPeers = static_cast<size_t>(config.limits.maxPeers) + 16;
  std::string error;
  auto transport = hollow::net::EnetServerTransport::Listen(options, error);
  if (!transport) {
    std::cerr << "hollow-server: " << error << "\n";
    return 1;
  }

  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  uint16_t bound = transport->port();
  hollow::net::ServiceHost host(std::move(transport), config, &log);
  log.Info("listening on UDP port " + std::to_string(bound) + ", game version " +
           config.gameVersion + ", at most " + std::to_string(config.limits.maxRooms) + " rooms");
  while (!g_stop) {
    host.Pump(50);
    // The sink has printed them; the server keeps no history.
    log.Clear();
  }
  log.Info("shutting down");
  host.Shutdown();
  return 0;
}
