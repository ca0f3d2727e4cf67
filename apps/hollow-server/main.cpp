// hollow-server: the room service on its own, over ENet.
//   hollow-server --port P [--shards N [--public-host H]] [--limits FILE] [--<limit> V]...
//                 [--config FILE --http-port P] [--game-version V] [--exit-when-empty S]
//                 [--ready-fd FD]
//                 [--redis HOST:PORT [--redis-prefix P] [--lease-seconds S] [--public-host H]]
//   (--help lists the limits)

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/ArgParser.h"
#include "platform/engine/Log.h"
#include "platform/net/EnetServerTransport.h"
#include "platform/net/LocalDirectory.h"
#include "platform/net/RedisDirectory.h"
#include "platform/net/ServiceHost.h"
#include "platform/net/ServiceLimits.h"
#include "platform/remoteconfig/ConfigServer.h"

namespace {

// Read by every shard's thread.
std::atomic<bool> g_stop{false};
// The handler may run in the middle of any thread's work, so the store must not wait for a lock. A
// platform without lock-free bools fails here at build time.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnSignal(int) {
  g_stop = true;
}

// The usage text and the parser's message for --shards both spell out 64, so a change here has to
// be made there by hand too.
constexpr int kMaxShards = 64;

// Built at run time rather than kept as a constant, because LimitsHelp() supplies the list of
// limits at the end.
std::string Usage() {
  return "usage: hollow-server --port P [--shards N [--public-host H]] [--limits FILE]\n"
         "                     [--<limit> V]... [--config FILE --http-port P]\n"
         "                     [--game-version V] [--exit-when-empty S] [--ready-fd FD]\n"
         "                     [--redis HOST:PORT [--redis-prefix P] [--lease-seconds S]\n"
         "                      [--public-host H]]\n"
         "       hollow-server --help\n"
         "\n"
         "  --port P         the UDP port to listen on, 1..65535\n"
         "  --shards N       run N room shards (1..64), each on its own thread and UDP port:\n"
         "                   P, P+1, ..., P+N-1. One lobby lists the rooms of every shard;\n"
         "                   a client may connect to any of them, and a creation or join\n"
         "                   moves it to the shard that holds the room (creations go to the\n"
         "                   least loaded shard). The limits hold for each shard.\n"
         "  --public-host H  the host clients are told to reach the shards (or, with\n"
         "                   --redis, this server) at (default 127.0.0.1); give the\n"
         "                   machine's public name or address when clients come from\n"
         "                   other machines\n"
         "  --limits FILE    limits as 'name = value' lines ('#' starts a comment)\n"
         "  --config FILE    serve this remote configuration (a JSON object of values by\n"
         "                   key, as content/remoteconfig.json) over HTTP at /config\n"
         "  --http-port P    the TCP port of --config, 1..65535\n"
         "  --redis HOST:PORT  list this server's rooms (every shard's, with --shards) in\n"
         "                   that Redis together with every other server's there, and\n"
         "                   move players to the server that holds their room; the\n"
         "                   password, if Redis asks for one, is read from\n"
         "                   $HOLLOW_REDIS_PASSWORD\n"
         "  --redis-prefix P the start of every key of this deployment (default \"hollow:\")\n"
         "  --lease-seconds S  how long this server's rooms stay listed after it stops\n"
         "                   (dies), 0.3..3600 (default 3)\n"
         "  --game-version V only clients of this game version get in (default 1.0)\n"
         "  --exit-when-empty S  stop by itself once no client has been connected for S\n"
         "                   seconds (1..86400), counted from the start; not with --shards\n"
         "                   (a game that starts the service of its machine passes its\n"
         "                   setting \"ServiceEmptySeconds\", 30 by default)\n"
         "  --ready-fd FD    write \"ready\\n\" to the open file descriptor FD once listening,\n"
         "                   then close it (it closes without a word when the start fails)\n"
         "\n"
         "limits, each as a flag with its default:\n" +
         hollow::net::LimitsHelp();
}

// Tells whoever waits on `fd` that the service listens.
void SayReady(int fd) {
  // -1 is the value main starts with, so callers can call this whether or not --ready-fd was
  // given.
  if (fd < 0) return;
  (void)!write(fd, "ready\n", 6);
  // Closing gives the reader an end of file right after the line. When the start fails earlier,
  // process exit closes the descriptor instead, and the reader sees the end of file with no
  // "ready" before it.
  close(fd);
}

// Returns the exit status so that callers can write return Fail(...). Bad arguments and an
// unreadable configuration file give 2, while a port that cannot be opened gives 1.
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

// The parser gets pointers into flags and fills them during Parse, so flags must live at least
// that long. A flag that is not given leaves the default from RedisFlags.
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
  // An empty result has two meanings: with error still empty, no Redis was asked for; with error
  // set, the flags were wrong. The caller must therefore test error, not the optional.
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
  // Rounds to the nearest millisecond instead of cutting off: 0.3006 s becomes 301, not 300. The
  // parser's upper bound of 3600 s gives 3,600,000, which fits an int.
  options.leaseMs = static_cast<int>(std::lround(flags.leaseSeconds * 1000));
  // getenv returns null for an unset variable, and assigning null to a string is undefined, so the
  // options then keep their own default password.
  if (const char* password = std::getenv("HOLLOW_REDIS_PASSWORD")) options.password = password;
  return options;
}

// The Redis directory, writing its lines (from its own thread) whole.
std::unique_ptr<hollow::net::RedisDirectory> OpenRedis(hollow::net::RedisDirectoryOptions options) {
  // The line is put together first and written with one call. A chain of << on std::cerr would be
  // several writes, and text from other threads could land between them.
  options.log = [](hollow::LogLevel level, const std::string& text) {
    std::string line = "[" + std::string(hollow::LevelName(level)) + "] " + text + "\n";
    std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
  };
  return std::make_unique<hollow::net::RedisDirectory>(std::move(options));
}

/// One shard's lines, whole, among the others'.
hollow::Log::Sink ShardSink(int shard, std::mutex& out) {
  // The prefix is copied into the returned sink, but the mutex is held by reference. It must
  // outlive every log that uses the sink, which RunShards ensures by declaring it before the logs.
  std::string prefix = "[shard " + std::to_string(shard) + "] ";
  return [prefix, &out](const hollow::LogEntry& e) {
    // Every shard's sink shares this one mutex, so the separate << writes of one line, such as
    // "[level] [shard 3] text", are not mixed with another shard's.
    std::lock_guard lock(out);
    std::cerr << "[" << hollow::LevelName(e.level) << "] " << prefix << e.text << "\n";
  };
}

/// Shards on ports port..port+count-1 listing their rooms in `directory`, until a
/// signal; then each tells its players and stops.
int RunShards(uint16_t port, int count, const std::string& publicHost,
              const hollow::net::ServiceConfig& config, hollow::net::RoomDirectory& directory,
              hollow::Log& log, int readyFd) {
  // The sum is done in int, so it cannot wrap as a 16-bit port would. Port 65530 with 6 shards
  // ends at 65535 and passes; with 8 it would reach 65537 and is refused.
  if (static_cast<int>(port) + count - 1 > 65535)
    return Fail("--shards " + std::to_string(count) + " from port " + std::to_string(port) +
                " would pass port 65535");
  // The order of these three declarations matters. Locals are destroyed in reverse, so the hosts
  // go first, then the logs they point to, then the mutex the logs' sinks refer to.
  std::mutex out;
  // Each log sits behind its own pointer because the hosts keep its raw address, which must not
  // change when the vector grows.
  std::vector<std::unique_ptr<hollow::Log>> logs;
  std::vector<std::unique_ptr<hollow::net::ServiceHost>> hosts;
  // All ports are opened before any thread starts. If one fails, returning destroys the hosts made
  // so far and there is no thread to stop or join.
  for (int i = 0; i < count; ++i) {
    hollow::net::EnetServerOptions options;
    // The range check at the top guarantees that the sum fits, so the cast loses nothing.
    options.port = static_cast<uint16_t>(port + i);
    // Room above the service's limit, so the peers past it hear why they are refused.
    options.maxPeers = static_cast<size_t>(config.limits.maxPeers) + 16;
    // 4 << 20 is 4,194,304 bytes, or 4 MiB. With a send interval of zero or less the options keep
    // their own default size.
    if (config.limits.sendInterval > 0) options.receiveBufferBytes = 4 << 20;
    std::string error;
    auto transport = hollow::net::EnetServerTransport::Listen(options, error);
    if (!transport) {
      std::cerr << "hollow-server: shard " << i << ": " << error << "\n";
      return 1;
    }
    logs.push_back(std::make_unique<hollow::Log>());
    logs.back()->SetSink(ShardSink(i, out));
    hosts.push_back(std::make_unique<hollow::net::ServiceHost>(std::move(transport), config,
                                                               logs.back().get()));
    std::string address = publicHost + ":" + std::to_string(options.port);
    hosts.back()->service().UseDirectory(&directory, address);
    logs.back()->Info("listening on UDP port " + std::to_string(options.port) + " as " + address);
  }
  log.Info(std::to_string(count) + " shards on UDP ports " + std::to_string(port) + ".." +
           std::to_string(port + count - 1) + ", game version " + config.gameVersion +
           ", at most " + std::to_string(config.limits.maxRooms) + " rooms each");
  // Every shard's socket is open by now, so a process waiting on the descriptor may go on to use
  // any port of the range.
  SayReady(readyFd);
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    // The captures bind to the host and log objects themselves, not to i, which changes while the
    // threads run. Both vectors stay untouched until the joins below, so the references hold.
    threads.emplace_back([&host = *hosts[i], &shardLog = *logs[i]] {
      while (!g_stop) {
        // The flag is looked at between calls to Pump, so a stop takes effect once the current
        // call returns.
        host.Pump(50);
        // The sink has written the entries already. Dropping them after each round keeps a
        // long-running shard's log from growing without end.
        shardLog.Clear();
      }
      // Runs on the thread that pumped the host, so the shutdown does not overlap with a Pump of
      // the same host.
      host.Shutdown();
    });
  }
  // Waits for every shard's Shutdown. The hosts, the logs and the caller's directory may be
  // destroyed only after this.
  for (auto& t : threads) t.join();
  log.Info("shut down");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  uint16_t port = 0;
  int shards = 0;
  std::string publicHost = "127.0.0.1";
  uint16_t httpPort = 0;
  std::string configFile;
  RedisFlags redisFlags;
  double exitWhenEmpty = 0;
  int readyFd = -1;
  hollow::net::ServiceConfig config;
  // The limits' flags (and --limits FILE) first; the rest goes to the parser.
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    std::string limitError;
    switch (hollow::net::TakeLimitFlag(argc, argv, i, config.limits, limitError)) {
      case hollow::net::LimitFlag::Bad:
        // Returns during the first pass over the arguments, before the parser sees the rest. A bad
        // limit therefore wins over a --help anywhere on the same command line.
        return Fail(limitError);
      case hollow::net::LimitFlag::Taken:
        break;
      case hollow::net::LimitFlag::NotALimit:
        rest.emplace_back(argv[i]);
        break;
    }
  }
  // The parser is given the addresses of the locals above and writes to them in Parse. Afterwards
  // given() tells a value that was typed from a default, which the checks below depend on.
  // Descriptors start at 3 because 0, 1 and 2 are the standard streams.
  hollow::ArgParser args;
  args.Int<uint16_t>("--port", 1, 65535, &port, "a port number from 1 to 65535")
      .Int<int>("--shards", 1, kMaxShards, &shards, "a shard count from 1 to 64")
      .Text("--public-host", &publicHost, "a host name or address")
      .Text("--config", &configFile, "a remote configuration file")
      .Int<uint16_t>("--http-port", 1, 65535, &httpPort, "a port number from 1 to 65535")
      .Text("--game-version", &config.gameVersion, "a game version")
      .Number("--exit-when-empty", 1, 86400, &exitWhenEmpty, "a number of seconds from 1 to 86400")
      .Int<int>("--ready-fd", 3, INT32_MAX, &readyFd, "a file descriptor number from 3");
  // Has to come before Parse, or the Redis flags would be unknown to it.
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
  if (args.given("--public-host") && !args.given("--shards") && !args.given("--redis"))
    return Fail("--public-host goes with --shards or --redis");
  // Tests the default as well as a typed value. The host is later joined with a port into one
  // address, which a blank or an empty name would spoil.
  if (publicHost.empty() || publicHost.find_first_of(" \t") != std::string::npos)
    return Fail("--public-host needs a host name or address");
  if (args.given("--exit-when-empty") && args.given("--shards"))
    return Fail("--exit-when-empty goes without --shards");
  if (args.given("--game-version") && config.gameVersion.empty())
    return Fail("--game-version needs a version");
  // F_GETFD changes nothing and fails for a number that is not open. Checking here matters because
  // SayReady ignores the result of its write, so a wrong number would leave the waiting process
  // without any message.
  if (args.given("--ready-fd") && fcntl(readyFd, F_GETFD) < 0)
    return Fail("--ready-fd " + std::to_string(readyFd) + " is not an open file descriptor");
  // Comparing the two answers with != is true when exactly one of the flags was given; both or
  // neither pass.
  if (args.given("--config") != args.given("--http-port"))
    return Fail("--config FILE and --http-port P go together");
  std::string redisError;
  // Called even without --redis, since it also catches the two flags that make no sense alone. The
  // outcome is judged by redisError, because an empty result is normal here.
  std::optional<hollow::net::RedisDirectoryOptions> redis =
      RedisOptions(args, redisFlags, redisError);
  if (!redisError.empty()) return Fail(redisError);
  std::optional<hollow::remoteconfig::Values> configValues;
  // Loaded before any port is opened, so a bad file ends the start with nothing to undo.
  if (!configFile.empty()) {
    std::string error;
    configValues = hollow::remoteconfig::LoadValuesFile(configFile, error);
    if (!configValues) return Fail(error);
  }

  hollow::Log log;
  log.SetSink([](const hollow::LogEntry& e) {
    std::cerr << "[" << hollow::LevelName(e.level) << "] " << e.text << "\n";
  });

  std::string error;
  // Stays null when --shards is given, even with a count of 1. The branch further down uses that
  // null to choose RunShards, which opens its own transports.
  std::unique_ptr<hollow::net::EnetServerTransport> transport;
  if (!args.given("--shards")) {
    hollow::net::EnetServerOptions options;
    options.port = port;
    // Room above the service's limit, so the peers past it hear why they are refused.
    options.maxPeers = static_cast<size_t>(config.limits.maxPeers) + 16;
    if (config.limits.sendInterval > 0) options.receiveBufferBytes = 4 << 20;
    transport = hollow::net::EnetServerTransport::Listen(options, error);
    if (!transport) {
      std::cerr << "hollow-server: " << error << "\n";
      return 1;
    }
  }

  // The zeroed structure leaves sa_flags at 0, without SA_RESTART, so a signal can break off a
  // blocking system call with EINTR instead of having it resume.
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // Writing to a pipe or socket whose reader has gone would otherwise kill the process. With the
  // signal ignored, the write in SayReady just fails and the server runs on.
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

  if (!transport) {
    if (redis) {
      // Owned here and lent to RunShards by reference. It is destroyed after that call returns,
      // when the shard threads are joined and the hosts are gone.
      std::unique_ptr<hollow::net::RedisDirectory> shared = OpenRedis(std::move(*redis));
      return RunShards(port, shards, publicHost, config, *shared, log, readyFd);
    }
    hollow::net::LocalDirectory directory;
    return RunShards(port, shards, publicHost, config, directory, log, readyFd);
  }

  // Read now because the transport is moved into the host below and this pointer is null from then
  // on.
  uint16_t bound = transport->port();
  // Declared before the host so that it is destroyed after it, as the host's service is given its
  // raw pointer. Without --redis it stays null and no directory is set.
  std::unique_ptr<hollow::net::RedisDirectory> directory;
  if (redis) directory = OpenRedis(std::move(*redis));
  hollow::net::ServiceHost host(std::move(transport), config, &log);
  if (directory) {
    std::string self = publicHost + ":" + std::to_string(bound);
    host.service().UseDirectory(directory.get(), self);
    log.Info("listed in the room directory as " + self);
  }
  log.Info("listening on UDP port " + std::to_string(bound) + ", game version " +
           config.gameVersion + ", at most " + std::to_string(config.limits.maxRooms) + " rooms");
  SayReady(readyFd);
  using Clock = std::chrono::steady_clock;
  // A duration of double keeps fractions of a second, so a limit of 1.5 works as given.
  const auto emptyLimit = std::chrono::duration<double>(exitWhenEmpty);
  // Starting from now rather than from the first client means that a server nobody ever joins also
  // stops after the limit.
  Clock::time_point lastPeer = Clock::now();
  while (!g_stop) {
    host.Pump(50);
    // The sink has printed them; the server keeps no history.
    log.Clear();
    // Zero means the flag was not given, since the parser accepts nothing below 1. The loop then
    // ends on a signal alone.
    if (exitWhenEmpty <= 0) continue;
    // While anyone is connected the time moves along. With a limit of 30, a last client seen at
    // second 100 leads to a stop in the first round at or after second 130; one who connects at
    // 129 and is counted in time starts the wait afresh.
    if (host.service().peerCount() > 0) {
      lastPeer = Clock::now();
    } else if (Clock::now() - lastPeer >= emptyLimit) {
      // A stream prints 30 as "30", where std::to_string would give "30.000000".
      std::ostringstream seconds;
      seconds << exitWhenEmpty;
      log.Info("no client for " + seconds.str() + " s; stopping");
      break;
    }
  }
  log.Info("shutting down");
  // Both ways out of the loop, the signal and the empty limit, come through here, so the host is
  // shut down the same way in each case.
  host.Shutdown();
  return 0;
}
