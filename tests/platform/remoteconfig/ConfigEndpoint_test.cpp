// hollow-server --config FILE --http-port P: one server process gives a deployment its
// rooms and its remote configuration.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/FreePorts.h"

#include "platform/remoteconfig/RemoteConfig.h"

extern char** environ;

namespace hollow::remoteconfig {
namespace {

const std::string kServer = std::string(HOLLOW_BUILD_DIR) + "/hollow-server";
const std::string kDocument = std::string(HOLLOW_CONTENT_DIR) + "/" + kEmbeddedFile;

// Runs hollow-server with `args`, its output to `log`.
pid_t Spawn(std::vector<std::string> args, const std::string& log) {
  // Insert before taking any pointers: argv points into these strings, and inserting moves them.
  // The vector is taken by value so that it can be changed here.
  args.insert(args.begin(), kServer);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // posix_spawn finds the end of the argument list by this null pointer.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // O_TRUNC empties the log for each run, which lets a test reuse one file and still count only
  // the latest run's lines.
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added. Standard output must already be the log when
  // standard error is copied from it, or errors would go to the test's own output.
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, kServer.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  // posix_spawn returns an error number instead of setting errno. Callers check for a pid above 0,
  // so -1 stops them before they wait on or signal it.
  return rc == 0 ? pid : -1;
}

// Waits for `pid` to end (at most 5 s); its exit status, or -1.
int Wait(pid_t pid) {
  for (int i = 0; i < 500; ++i) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so the loop polls 500 times at
    // 10 ms. A child ended by a signal gives -1, never an exit status.
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // SIGKILL cannot be ignored, so the blocking waitpid that follows returns and leaves no zombie
  // behind.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

std::string Slurp(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

TEST(ConfigEndpointTest, TheServerServesItsConfigurationBesideItsRooms) {
  const uint16_t http = static_cast<uint16_t>(test::FreeTcpPort());
  const std::string log = ::testing::TempDir() + "config-endpoint.log";
  pid_t pid = Spawn({"--port", std::to_string(test::FreeUdpPort()), "--config", kDocument,
                     "--http-port", std::to_string(http)},
                    log);
  ASSERT_GT(pid, 0);

  World world;
  RemoteConfig& rc = RemoteConfig::Of(world);
  RemoteConfigOptions options;
  options.address = "http://127.0.0.1:" + std::to_string(http);
  // Short timeouts keep one failed attempt from using up the four seconds allowed for retries.
  options.connectTimeoutMs = 200;
  options.readTimeoutMs = 500;
  rc.SetOptions(options);
  // The server may take a moment to listen: a refused fetch is asked again.
  bool fetched = false;
  auto start = std::chrono::steady_clock::now();
  while (!fetched && std::chrono::steady_clock::now() - start < std::chrono::seconds(4)) {
    std::optional<FetchTask> task;
    // The continuation also runs for a failed fetch, so the inner loop waits for an answer of
    // either kind and task->success decides whether to ask again.
    rc.Fetch(0, [&](const FetchTask& t) { task = t; });
    while (!task) {
      world.Step(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    fetched = task->success;
    if (!fetched) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Stop and reap the server before the assertion on fetched, which leaves the test when it fails.
  // That way no child is left running and the log is finished when it is read. Exit status 0 also
  // requires the server to handle SIGTERM and end normally.
  kill(pid, SIGTERM);
  EXPECT_EQ(Wait(pid), 0);
  ASSERT_TRUE(fetched) << Slurp(log);
  // The server is gone by now, so activation has to work from what the fetch already brought.
  rc.Activate({});
  world.Step(1.0f / 60);
  EXPECT_NE(rc.GetString("Game_Start_Data").find("\"gameVersion\""), std::string::npos);
  EXPECT_NE(Slurp(log).find("serving the remote configuration of " + kDocument + " on HTTP port " +
                            std::to_string(http)),
            std::string::npos);
}

TEST(ConfigEndpointTest, BadConfigurationArgumentsStopTheServerWithOneClearLine) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::string missing = ::testing::TempDir() + "no-such-config.json";
  const std::string broken = ::testing::TempDir() + "broken-config.json";
  if (FILE* f = std::fopen(broken.c_str(), "w")) {
    std::fputs("[1, 2", f);
    std::fclose(f);
  }
  // Each case breaks one thing: half of the option pair, an unreadable file, a file with cut-off
  // JSON, or port 0 beside an otherwise good document.
  const Case cases[] = {
      {{"--port", "7777", "--config", kDocument}, "--config FILE and --http-port P go together"},
      {{"--port", "7777", "--http-port", "8080"}, "--config FILE and --http-port P go together"},
      {{"--port", "7777", "--config", missing, "--http-port", "8080"},
       missing + ": cannot be read"},
      {{"--port", "7777", "--config", broken, "--http-port", "8080"},
       broken + ": the configuration is not JSON"},
      {{"--port", "7777", "--config", kDocument, "--http-port", "0"}, "--http-port"},
  };
  const std::string log = ::testing::TempDir() + "config-args.log";
  for (const Case& c : cases) {
    pid_t pid = Spawn(c.args, log);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), 2) << c.says;
    std::string out = Slurp(log);
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    // Both output streams go to the log, so one newline means one line in total, wherever it was
    // written.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  }
}

}  // namespace
}  // namespace hollow::remoteconfig
