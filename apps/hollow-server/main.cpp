// hollow-server: the room service on its own, over ENet.
//   hollow-server --port P [--limits FILE] [--<limit> V]... [--config FILE --http-port P]
//                 [--redis HOST:PORT [--redis-prefix P] [--lease-seconds S] [--public-host H]]
//   (--help lists the limits)

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/ArgParser.h"
#include "platform/engine/Log.h"
#include "platform/net/EnetServerTransport.h"
#include "platform/net/RedisDirectory.h"
#include "platform/net/ServiceHost.h"
#include "platform/net/ServiceLimits.h"
#include "platform/remoteconfig/ConfigServer.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

std::string Usage() {
  return "usage: hollow-server --port P [--limits FILE] [--<limit> V]... [--config FILE "
         "--http-port P]\n"
         "       hollow-server --help\n"
         "\n"
         "  --port P         the UDP port to listen on, 1..65535\n"
         "  --limits FILE    limits as 'name = value' lines ('#' starts a comment)\n"
         "  --config FILE    serve this remote configuration (a JSON object of values by\n"
         "                   key, as content/remoteconfig.json) over HTTP at /config\n"
         "  --http-port P    the TCP port of --config, 1..65535\n"
         "  --redis HOST:PORT  list this server's rooms in that Redis together with every\n"
         "                   other server's there, and move players to the server that\n"
         "                   holds their room; the password, if Redis asks for one, is\n"
         "                   read from $HOLLOW_REDIS_PASSWORD\n"
         "  --redis-prefix P the start of every key of this deployment (default \"hollow:\")\n"
         "  --lease-seconds S  how long this server's rooms stay listed after it stops\n"
         "                   (dies), 0.3..3600 (default 3)\n"
         "  --public-host H  the name or address players reach this server at, told to the\n"
         "                   other servers (default 127.0.0.1: all on one machine)\n"
         "\n"
         "limits, each as a flag with its default:\n" +
         hollow::net::LimitsHelp();
}

int Fail(const std::string& why) {
  std::cerr << "hollow-server: " << why << " (hollow-server --help shows the usage)\n";
  return 2;
}

// The Redis flags, read by the parser.
struct RedisFlags {
  std::string address;
  std::string prefix = "hollow:";
  double leaseSeconds = 3;
};

void AddRedisFlags(hollow::ArgParser& args, RedisFlags& flags) {
  args.Text("--redis", &flags.address, "HOST:PORT of a Redis")
      .Text("--redis-prefix", &flags.prefix, "the start of the keys")
      .Number("--lease-seconds", 0.3, 3600.0, &flags.leaseSeconds,
              "a number of seconds from 0.3 to 3600");
}

// The directory's settings from the flags (the password from the environment, so it
// shows in no process list); nothing, with `error`, when they are bad.
std::optional<hollow::net::RedisDirectoryOptions> RedisOptions(const hollow::ArgParser& args,
                                                               const RedisFlags& flags,
                                                               std::string& error) {
  if (!args.given("--redis")) {
    if (args.given("--redis-prefix") || args.given("--lease-seconds"))
      error = "--redis-prefix and --lease-seconds need --redis HOST:PORT";
    return std::nullopt;
  }
  hollow::net::RedisDirectoryOptions options;
  if (!hollow::net::ParseRedisAddress(flags.address, options, error)) {
    error = "--redis needs HOST:PORT: " + error;
    return std::nullopt;
  }
  options.prefix = flags.prefix;
  options.leaseMs = static_cast<int>(std::lround(flags.leaseSeconds * 1000));
  if (const char* password = std::getenv("HOLLOW_REDIS_PASSWORD")) options.password = password;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  uint16_t port = 0;
  uint16_t httpPort = 0;
  std::string configFile;
  std::string publicHost = "127.0.0.1";
  RedisFlags redisFlags;
  hollow::net::ServiceConfig config;
  // The limits' flags (and --limits FILE) first; the rest goes to the parser.
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    std::string limitError;
    switch (hollow::net::TakeLimitFlag(argc, argv, i, config.limits, limitError)) {
      case hollow::net::LimitFlag::Bad:
        return Fail(limitError);
      case hollow::net::LimitFlag::Taken:
        break;
      case hollow::net::LimitFlag::NotALimit:
        rest.emplace_back(argv[i]);
        break;
    }
  }
  hollow::ArgParser args;
  args.Int<uint16_t>("--port", 1, 65535, &port, "a port number from 1 to 65535")
      .Text("--config", &configFile, "a remote configuration file")
      .Int<uint16_t>("--http-port", 1, 65535, &httpPort, "a port number from 1 to 65535")
      .Text("--public-host", &publicHost, "the host name or address players reach it at");
  AddRedisFlags(args, redisFlags);
  switch (args.Parse(rest)) {
    case hollow::ArgParser::Outcome::Help:
      std::cout << Usage();
      return 0;
    case hollow::ArgParser::Outcome::Bad:
      return Fail(args.error());
    case hollow::ArgParser::Outcome::Run:
      break;
  }
  if (!args.given("--port")) return Fail("--port is missing");
  if (args.given("--config") != args.given("--http-port"))
    return Fail("--config FILE and --http-port P go together");
  std::string redisError;
  std::optional<hollow::net::RedisDirectoryOptions> redis =
      RedisOptions(args, redisFlags, redisError);
  if (!redisError.empty()) return Fail(redisError);
  std::optional<hollow::remoteconfig::Values> configValues;
  if (!configFile.empty()) {
    std::string error;
    configValues = hollow::remoteconfig::LoadValuesFile(configFile, error);
    if (!configValues) return Fail(error);
  }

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

  std::unique_ptr<hollow::remoteconfig::ConfigServer> configServer;
  if (configValues) {
    configServer = hollow::remoteconfig::ConfigServer::Start(std::move(*configValues), "0.0.0.0",
                                                             httpPort, error);
    if (!configServer) {
      std::cerr << "hollow-server: " << error << "\n";
      return 1;
    }
    log.Info("serving the remote configuration of " + configFile + " on HTTP port " +
             std::to_string(configServer->port()) + " at " + hollow::remoteconfig::kConfigPath);
  }

  uint16_t bound = transport->port();
  std::unique_ptr<hollow::net::RedisDirectory> directory;
  if (redis) {
    // The directory talks from its own thread: each line goes out in one write.
    redis->log = [](hollow::LogLevel level, const std::string& text) {
      std::string line = "[" + std::string(hollow::LevelName(level)) + "] " + text + "\n";
      std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
    };
    directory = std::make_unique<hollow::net::RedisDirectory>(std::move(*redis));
  }
  hollow::net::ServiceHost host(std::move(transport), config, &log);
  if (directory) {
    std::string self = publicHost + ":" + std::to_string(bound);
    host.service().UseDirectory(directory.get(), self);
    log.Info("listed in the room directory as " + self);
  }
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
