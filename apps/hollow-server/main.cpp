// hollow-server: the room service on its own, over ENet.
//   hollow-server --port P [--max-rooms N]   (--help for more)

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/engine/ArgParser.h"
#include "platform/engine/Log.h"
#include "platform/net/EnetServerTransport.h"
#include "platform/net/ServiceHost.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

std::string Usage() {
  return "usage: hollow-server --port P [--max-rooms N]\n"
         "       hollow-server --help\n"
         "\n"
         "  --port P         the UDP port to listen on, 1..65535\n"
         "  --max-rooms N    rooms open at once, 1..1000000 (" +
         std::to_string(hollow::net::ServiceLimits{}.maxRooms) + ")\n";
}

int Fail(const std::string& why) {
  std::cerr << "hollow-server: " << why << " (hollow-server --help shows the usage)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  uint16_t port = 0;
  hollow::net::ServiceConfig config;
  hollow::ArgParser args;
  args.Int<uint16_t>("--port", 1, 65535, &port, "a port number from 1 to 65535")
      .Int("--max-rooms", 1, 1000000, &config.limits.maxRooms, "a number from 1 to 1000000");
  switch (args.Parse(argc, argv)) {
    case hollow::ArgParser::Outcome::Help:
      std::cout << Usage();
      return 0;
    case hollow::ArgParser::Outcome::Bad:
      return Fail(args.error());
    case hollow::ArgParser::Outcome::Run:
      break;
  }
  if (!args.given("--port")) return Fail("--port is missing");

  hollow::Log log;
  log.SetSink([](const hollow::LogEntry& e) {
    std::cerr << "[" << hollow::LevelName(e.level) << "] " << e.text << "\n";
  });

  hollow::net::EnetServerOptions options;
  options.port = port;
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
