#include "platform/engine/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace hollow {
namespace {

// Marks every descriptor from 3 up to be closed by the exec; between fork and exec only
// calls that are safe there.
void CloseOnExec() {
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  long most = sysconf(_SC_OPEN_MAX);
  for (int fd = 3; fd < (most > 0 && most < 65536 ? most : 65536); ++fd)
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

std::filesystem::path ChildProcess::ProgramDir() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path();
}

int ChildProcess::StartDetached(const std::vector<std::string>& args,
                                const std::filesystem::path& outputPath, int keepFd,
                                std::string& error) {
  if (args.empty()) {
    error = "no program to start";
    return 0;
  }
  std::string output = outputPath.empty() ? "/dev/null" : outputPath.string();
  int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    error = "cannot write " + output + ": " + std::strerror(errno);
    return 0;
  }
  int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  // The grandchild's id, or an errno of the failed exec, comes back on this pipe.
  int report[2];
  if (in < 0 || pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("cannot start a process: ") + std::strerror(errno);
    close(out);
    if (in >= 0) close(in);
    return 0;
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t middle = fork();
  if (middle == 0) {
    // The middle process leads a new session and leaves at once, so the program is
    // adopted by the system and nobody here has to reap it.
    setsid();
    if (fork() != 0) _exit(0);
    // The program says its id, then either execs (the pipe closes) or says why not.
    int id = getpid();
    (void)!write(report[1], &id, sizeof id);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    CloseOnExec();
    if (keepFd > 2) fcntl(keepFd, F_SETFD, 0);
    execv(argv[0], argv.data());
    int failed = errno;
    (void)!write(report[1], &failed, sizeof failed);
    _exit(127);
  }
  close(report[1]);
  close(in);
  close(out);
  if (middle < 0) {
    error = std::string("cannot start a process: ") + std::strerror(errno);
    close(report[0]);
    return 0;
  }
  waitpid(middle, nullptr, 0);
  int id = 0, failed = 0;
  auto take = [&](int& into) {
    ssize_t n;
    do n = read(report[0], &into, sizeof into);
    while (n < 0 && errno == EINTR);
    return n;
  };
  ssize_t got = take(id);
  ssize_t more = got == sizeof id ? take(failed) : 0;
  close(report[0]);
  if (got != sizeof id || id <= 0) {
    error = "cannot start a process for " + args[0];
    return 0;
  }
  if (more == sizeof failed) {
    error = "cannot run " + args[0] + ": " + std::strerror(failed);
    return 0;
  }
  return id;
}

bool ChildProcess::Running(int pid) {
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  // Without /proc, a live id is taken as running.
  return close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'Z';
}

}  // namespace hollow
