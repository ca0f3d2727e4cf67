/*
 * Exercises the remote configuration client from parsing to activation: JSON documents, service
 * addresses, fetches over loopback HTTP, the embedded document, cache age and reachability. The
 * fetch tests go through FetchWith, which sets the options, starts a fetch and steps a World until
 * the result arrives. RemoteConfig::Of gives the same state for the same World, so a test can look
 * it up again afterwards to read status, errors and values. Fetched values become readable only
 * after Activate and a further step. ConfigServer supplies good answers, while FakeServer and a
 * bare socket supply bad or absent ones.
 */
#include "platform/remoteconfig/RemoteConfig.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/remoteconfig/ConfigServer.h"
#include "platform/remoteconfig/RemoteConfigValues.h"

namespace hollow::remoteconfig {
namespace {

using Clock = std::chrono::steady_clock;

// Fetches once with `options` and steps the World until the continuation ran (at
// most 5 s of real time).
struct FetchRun {
  // Stays empty when the wait ran out, so tests assert it before they look inside.
  std::optional<FetchTask> task;
  double seconds = 0;
};

// Options are replaced before the fetch starts, so one World can be fetched with twice under
// different settings, as the cache test does.
FetchRun FetchWith(World& world, RemoteConfigOptions options) {
  RemoteConfig& rc = RemoteConfig::Of(world);
  rc.SetOptions(std::move(options));
  FetchRun run;
  auto start = Clock::now();
  rc.Fetch(0, [&](const FetchTask& t) { run.task = t; });
  while (!run.task && Clock::now() - start < std::chrono::seconds(5)) {
    world.Step(1.0f / 60);
    // The answer comes over a real socket, so the loop needs real time to pass; stepping the World
    // alone would spin through simulated time.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return run;
}

// The short limits make a silent server fail in well under the 5 s that FetchWith waits, so the
// failure is reported through the task and not as a missing one.
RemoteConfigOptions At(uint16_t port) {
  RemoteConfigOptions o;
  o.address = "http://127.0.0.1:" + std::to_string(port);
  o.connectTimeoutMs = 300;
  o.readTimeoutMs = 300;
  return o;
}

// A test server that answers /config with `body` and `status`.
class FakeServer {
 public:
  FakeServer(std::string body, int status = 200) {
    // Body and status are captured by copy because the handler runs on the server's thread, after
    // the constructor's arguments are gone.
    server_.Get(kConfigPath, [body, status](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
    });
    // Binding comes before the thread starts: the system picks a free port here, and port() is
    // valid as soon as the constructor returns.
    port_ = static_cast<uint16_t>(server_.bind_to_any_port("127.0.0.1"));
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakeServer() {
    // Stopping makes the listening call return, which lets the join finish. Destroying the thread
    // unjoined would end the process.
    server_.stop();
    thread_.join();
  }
  uint16_t port() const { return port_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  uint16_t port_ = 0;
};

TEST(RemoteConfigValuesTest, ReadsStringsAndKeepsOtherValuesAsTheirJson) {
  std::string error;
  auto values = ParseValues(R"({"a": "text", "doc": {"x": 1}, "n": 3})", "test", error);
  ASSERT_TRUE(values) << error;
  EXPECT_EQ(values->at("a"), "text");
  EXPECT_EQ(values->at("doc"), R"({"x":1})");
  EXPECT_EQ(values->at("n"), "3");
  // After the first parse every value is text, so the number 3 is now "3" and the nested object is
  // its compact JSON. Writing and reading them again must give the same text.
  auto again = ParseValues(SerializeValues(*values), "test", error);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *values);
}

TEST(RemoteConfigValuesTest, RefusesWhatIsNotAnObjectOfValuesWithOneLineNamingTheSource) {
  struct Case {
    std::string text;
    std::string says;
  };
  // The last document is well formed, so only its size can refuse it: the 7 characters before the
  // run of x and the 2 after it put it 9 bytes over the limit.
  const Case cases[] = {
      {"", "not JSON"},
      {"{\"a\": ", "not JSON"},
      {"[1, 2]", "not a JSON object"},
      {"\"text\"", "not a JSON object"},
      {"{\"a\": \"" + std::string(kMaxDocumentBytes, 'x') + "\"}", "more than"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Only the first 20 characters are printed, or a failure would dump the oversized document.
    EXPECT_FALSE(ParseValues(c.text, "server.json", error)) << c.text.substr(0, 20);
    EXPECT_NE(error.find("server.json: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(RemoteConfigTest, FetchesActivatesAndReadsTheServersValues) {
  std::string error;
  auto server = ConfigServer::Start({{"Game_Start_Data", R"({"gameVersion":"1.0"})"}, {"k", "v"}},
                                    "127.0.0.1", 0, error);
  ASSERT_TRUE(server) << error;
  World world;
  FetchRun run = FetchWith(world, At(server->port()));
  ASSERT_TRUE(run.task);
  EXPECT_TRUE(run.task->IsCompleted);
  EXPECT_TRUE(run.task->success);
  RemoteConfig& rc = RemoteConfig::Of(world);
  EXPECT_EQ(rc.info().lastFetchStatus, LastFetchStatus::Success);
  EXPECT_FALSE(rc.info().fetchTime.empty());
  // Fetched values wait for the activation.
  EXPECT_EQ(rc.GetString("k"), "");
  bool activated = false;
  rc.Activate([&] { activated = true; });
  world.Step(1.0f / 60);
  EXPECT_TRUE(activated);
  EXPECT_EQ(rc.GetString("k"), "v");
  EXPECT_EQ(rc.GetString("Game_Start_Data"), R"({"gameVersion":"1.0"})");
  EXPECT_EQ(rc.GetString("missing"), "");
}

TEST(RemoteConfigTest, AnAddressWithTheDocumentsPathFetchesFromThatPath) {
  std::string error;
  auto server = ConfigServer::Start({{"k", "v"}}, "127.0.0.1", 0, error);
  ASSERT_TRUE(server) << error;
  const std::string origin = "http://127.0.0.1:" + std::to_string(server->port());
  // A World for each address keeps one success from hiding another's failure.
  for (const std::string& address : {origin, origin + "/", origin + kConfigPath}) {
    World world;
    RemoteConfigOptions options = At(server->port());
    options.address = address;
    FetchRun run = FetchWith(world, options);
    ASSERT_TRUE(run.task) << address;
    EXPECT_TRUE(run.task->success) << address << ": " << RemoteConfig::Of(world).info().lastError;
  }
  // Another path is asked for as written, so a server without it answers 404.
  World world;
  RemoteConfigOptions options = At(server->port());
  options.address = origin + "/elsewhere/config";
  FetchRun run = FetchWith(world, options);
  ASSERT_TRUE(run.task);
  EXPECT_FALSE(run.task->success);
  EXPECT_TRUE(world.log().Contains(origin + "/elsewhere/config: the server answered 404"))
      << RemoteConfig::Of(world).info().lastError;
}

TEST(RemoteConfigTest, AServiceAddressSplitsIntoItsOriginAndThePathOfTheDocument) {
  struct Case {
    const char* address;
    const char* origin;  // nullptr: refused
    const char* path;
  };
  // A missing path or a bare "/" becomes "/config"; a longer path is kept whole. The refused ones
  // have, in order, a port that is not a number, a space in the host, no scheme and no host.
  const Case cases[] = {
      {"http://config.example:8080", "http://config.example:8080", "/config"},
      {"http://config.example:8080/", "http://config.example:8080", "/config"},
      {"http://config.example:8080/config", "http://config.example:8080", "/config"},
      {"https://cdn.example/hollow/config.json", "https://cdn.example", "/hollow/config.json"},
      {"http://[::1]:9000/config", "http://[::1]:9000", "/config"},
      {"http://host:H/config", nullptr, nullptr},
      {"http://a b/config", nullptr, nullptr},
      {"config.example/config", nullptr, nullptr},
      {"http:///config", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    auto parsed = RemoteConfig::ParseServiceAddress(c.address);
    if (!c.origin) {
      EXPECT_FALSE(parsed) << c.address;
      continue;
    }
    ASSERT_TRUE(parsed) << c.address;
    EXPECT_EQ(parsed->origin, c.origin) << c.address;
    EXPECT_EQ(parsed->path, c.path) << c.address;
  }
}

TEST(RemoteConfigTest, TheEmbeddedDefaultServesTheContentsDocument) {
  World world;
  RemoteConfigOptions options;
  options.embeddedFile = std::string(HOLLOW_CONTENT_DIR) + "/" + kEmbeddedFile;
  FetchRun run = FetchWith(world, options);
  ASSERT_TRUE(run.task);
  ASSERT_TRUE(run.task->success) << RemoteConfig::Of(world).info().lastError;
  RemoteConfig& rc = RemoteConfig::Of(world);
  rc.Activate({});
  world.Step(1.0f / 60);
  // Only the key is looked for, so the document's values can change without breaking this test.
  EXPECT_NE(rc.GetString("Game_Start_Data").find("\"gameVersion\""), std::string::npos);
}

TEST(RemoteConfigTest, AServerThatAcceptsAndNeverAnswersHitsTheReadTimeout) {
  // A listening socket that is never accepted from: the kernel completes the
  // connection, and nothing is ever written back.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // The port is left at 0, so the kernel picks a free one and getsockname reads it back below.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(fd, 4), 0);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  World world;
  FetchRun run = FetchWith(world, At(ntohs(addr.sin_port)));
  // Closed only after the fetch has ended; closing earlier would break the connection and test
  // another failure than the timeout.
  close(fd);
  ASSERT_TRUE(run.task);
  EXPECT_FALSE(run.task->success);
  // The connect and read limits are 300 ms each. 3 s leaves room for a slow machine and is still
  // below the 5 s at which FetchWith gives up.
  EXPECT_LT(run.seconds, 3.0);
  EXPECT_EQ(RemoteConfig::Of(world).info().lastFetchStatus, LastFetchStatus::Failure);
  EXPECT_EQ(world.log().Count("remote configuration: fetch failed"), 1u);
}

TEST(RemoteConfigTest, BadAnswersAndAddressesFailWithOneClearLine) {
  struct Case {
    const char* what;
    std::string body;
    int status;
    std::string says;
  };
  // The huge body is nothing but spaces, so the size must be checked before parsing or the message
  // would be "not JSON". The 503 carries a valid empty object, so only its status can fail it.
  const Case cases[] = {
      {"malformed", "{not json", 200, "not JSON"},
      {"empty", "", 200, "not JSON"},
      {"a list", "[1]", 200, "not a JSON object"},
      {"huge", std::string(kMaxDocumentBytes + 10, ' '), 200, "more than"},
      {"an error status", "{}", 503, "answered 503"},
  };
  for (const Case& c : cases) {
    FakeServer server(c.body, c.status);
    World world;
    FetchRun run = FetchWith(world, At(server.port()));
    ASSERT_TRUE(run.task) << c.what;
    EXPECT_FALSE(run.task->success) << c.what;
    EXPECT_EQ(world.log().Count("remote configuration: fetch failed"), 1u) << c.what;
    EXPECT_TRUE(world.log().Contains(c.says))
        << c.what << ": " << RemoteConfig::Of(world).info().lastError;
  }
  // These fail on the address itself: a wrong scheme, no scheme, no host, and a space in the host.
  // The continuation must still run, with a failed task.
  for (const char* address : {"ftp://127.0.0.1:1", "127.0.0.1:80", "http://", "http://a b"}) {
    World world;
    RemoteConfigOptions o = At(1);
    o.address = address;
    FetchRun run = FetchWith(world, o);
    ASSERT_TRUE(run.task) << address;
    EXPECT_FALSE(run.task->success) << address;
    EXPECT_TRUE(world.log().Contains("is not an http:// or https:// address")) << address;
  }
}

TEST(RemoteConfigTest, ACacheExpiryAnswersFromTheLastFetchWhileItIsYoung) {
  std::string error;
  auto server = ConfigServer::Start({{"k", "v"}}, "127.0.0.1", 0, error);
  ASSERT_TRUE(server) << error;
  World world;
  ASSERT_TRUE(FetchWith(world, At(server->port())).task->success);
  server.reset();  // nothing answers any more
  RemoteConfig& rc = RemoteConfig::Of(world);
  std::optional<FetchTask> cached;
  // The server is gone, so a success here can come only from the earlier fetch, which is far
  // younger than 3600. One step is enough, as there is no network to wait for.
  rc.Fetch(3600, [&](const FetchTask& t) { cached = t; });
  world.Step(1.0f / 60);
  ASSERT_TRUE(cached);
  EXPECT_TRUE(cached->success);
  // Expiry 0 always asks, and now fails.
  FetchRun fresh = FetchWith(world, At(1));
  ASSERT_TRUE(fresh.task);
  EXPECT_FALSE(fresh.task->success);
}

TEST(RemoteConfigTest, ReachabilityNeedsNoNetworkForTheEmbeddedDefaultOrLoopback) {
  World world;
  RemoteConfig& rc = RemoteConfig::Of(world);
  rc.SetOptions({});
  EXPECT_NE(rc.internetReachability(), InternetReachability::NotReachable);
  rc.SetOptions(At(8080));
  EXPECT_NE(rc.internetReachability(), InternetReachability::NotReachable);
  // The options are those just reported as reachable, so the change can come only from the forced
  // value, which wins over the loopback rule.
  rc.ForceReachability(InternetReachability::NotReachable);
  EXPECT_EQ(rc.internetReachability(), InternetReachability::NotReachable);
}

TEST(RemoteConfigTest, TheAddressComesFromTheStoredSettings) {
  World world;
  // Stored before RemoteConfig is first asked for in this World; the test does not cover a setting
  // changed later.
  world.prefs().SetString(kAddressKey, "http://config.example:8080");
  EXPECT_EQ(RemoteConfig::Of(world).options().address, "http://config.example:8080");
}

}  // namespace
}  // namespace hollow::remoteconfig
