#pragma once
// A real redis-server of a test's own: a free port, a temp folder, no persistence.
// Tests that need it skip with a clear reason when the program is not installed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/FreePorts.h"

namespace hollow::test {

/// The redis-server on PATH, or empty.
inline std::string RedisServerPath() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(start, end - start)) / "redis-server";
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

/// True once `done` holds, polled until `seconds` have passed.
inline bool Eventually(const std::function<bool()>& done, double seconds = 5) {
  auto until = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(seconds));
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class RedisServer {
 public:
  /// `extra` is added to the command line (e.g. {"--requirepass", "x"}).
  explicit RedisServer(std::vector<std::string> extra = {}) : extra_(std::move(extra)) {
    char dir[] = "/tmp/hollow-redis-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    dir_ = dir;
    port_ = FreeTcpPort();
  }
  ~RedisServer() {
    Kill();
    std::filesystem::remove_all(dir_);
  }

  /// Starts it (again, on the same port) and waits until it listens; false when it
  /// did not within a few seconds.
  bool Start() {
    std::string program = RedisServerPath();
    if (program.empty()) return false;
    std::vector<std::string> args{program,  "--port", std::to_string(port_), "--bind", "127.0.0.1",
                                  "--save", "",       "--appendonly",        "no",     "--dir",
                                  dir_};
    args.insert(args.end(), extra_.begin(), extra_.end());
    std::string logFile = dir_ + "/redis.log";
    pid_ = fork();
    if (pid_ == 0) {
      FILE* out = std::freopen(logFile.c_str(), "a", stdout);
      if (out) dup2(fileno(out), 2);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return Eventually([this] { return Listening(); }, 5);
  }
  /// Ends it at once, as a crash would.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  int port() const { return port_; }
  const std::string& dir() const { return dir_; }

 private:
  bool Listening() const {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port_));
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
  }

  std::vector<std::string> extra_;
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace hollow::test
