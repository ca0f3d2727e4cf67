#pragma once
// What the network benchmarks share: a free port, the real hollow-server as a child
// process, and reading a child's memory and CPU time.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace hollow::net::bench {

inline uint16_t FreeUdpPort() {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  uint16_t port = 0;
  if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  if (s >= 0) close(s);
  return port;
}

inline long ResidentKb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

/// User plus system CPU seconds a process has used.
inline double CpuSeconds(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

inline std::string ServerPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "hollow-server";
  std::string self(buf, static_cast<size_t>(n));
  // The benchmarks live in <build>/bench, the server in <build>.
  return self.substr(0, self.rfind('/')) + "/../hollow-server";
}

/// One line from `fd` (without its newline), waiting at most `seconds`.
inline std::string ReadLine(int fd, double seconds) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char c;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

/// The real server on `port`, its log drained by a second child so that it never
/// blocks on the pipe. pid is -1 when it did not start.
struct ServerProcess {
  pid_t pid = -1;
  pid_t drain = -1;

  static ServerProcess Start(uint16_t port, const std::vector<std::string>& extra = {}) {
    ServerProcess s;
    std::string portText = std::to_string(port);
    std::string server = ServerPath();
    int err[2];
    if (pipe(err) != 0) return s;
    std::vector<std::string> args{"hollow-server", "--port", portText};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_t pid = fork();
    if (pid == 0) {
      dup2(err[1], STDERR_FILENO);
      close(err[0]);
      close(err[1]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(server.c_str(), argv.data());
      _exit(127);
    }
    close(err[1]);
    if (ReadLine(err[0], 5).find("listening") == std::string::npos) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      close(err[0]);
      return s;
    }
    pid_t drain = fork();
    if (drain == 0) {
      char buf[4096];
      while (read(err[0], buf, sizeof buf) > 0) {
      }
      _exit(0);
    }
    close(err[0]);
    s.pid = pid;
    s.drain = drain;
    return s;
  }

  /// Stops it; its exit status (-1 when it did not exit by itself).
  int Stop() {
    if (pid < 0) return -1;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    waitpid(drain, nullptr, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

}  // namespace hollow::net::bench
