#include "platform/engine/ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

namespace hollow {
namespace {

namespace fs = std::filesystem;

std::string ReadLine(int fd, int ms) {
  std::string line;
  pollfd p{fd, POLLIN, 0};
  char c;
  while (poll(&p, 1, ms) > 0 && read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

bool Gone(int pid) {
  for (int i = 0; i < 200 && ChildProcess::Running(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !ChildProcess::Running(pid);
}

// The program is in a session of its own, reads nothing, writes to its file, holds
// only the descriptor it was given, and is not this process's child to reap.
TEST(ChildProcessTest, AProgramStartsDetachedWithOnlyWhatItWasGiven) {
  char dir[] = "/tmp/hollow-child-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const fs::path out = fs::path(dir) / "out.log";
  std::ofstream(out) << "from an earlier run\n";
  int keep[2], other[2];
  ASSERT_EQ(pipe2(keep, O_CLOEXEC), 0);
  ASSERT_EQ(pipe(other), 0);  // inheritable, yet it must not reach the program
  const std::string k = std::to_string(keep[1]);
  std::string error;
  int pid = ChildProcess::StartDetached(
      {"/bin/sh", "-c",
       "echo written; read x; echo \"read $?\"; echo up >&" + k + "; exec sleep 30"},
      out, keep[1], error);
  close(keep[1]);
  ASSERT_GT(pid, 0) << error;
  EXPECT_EQ(ReadLine(keep[0], 5000), "up");
  EXPECT_TRUE(ChildProcess::Running(pid));
  // A session and process group not ours, so a signal to this one's group misses it.
  EXPECT_NE(getsid(pid), getsid(0));
  EXPECT_NE(getpgid(pid), getpgrp());
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  std::set<std::string> fds;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
    fds.insert(e.path().filename().string());
  EXPECT_EQ(fds, (std::set<std::string>{"0", "1", "2", k}));
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/0"), "/dev/null");
  std::ifstream log(out);
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  // The earlier run's lines are gone; `read` met the end of its input at once.
  EXPECT_EQ(text, "written\nread 1\n");

  kill(pid, SIGKILL);
  EXPECT_TRUE(Gone(pid));
  close(keep[0]);
  close(other[0]);
  close(other[1]);
  fs::remove_all(dir);
}

TEST(ChildProcessTest, AProgramThatCannotRunSaysWhy) {
  std::string error;
  EXPECT_EQ(ChildProcess::StartDetached({"/nonexistent/hollow-server"}, {}, -1, error), 0);
  EXPECT_NE(error.find("cannot run /nonexistent/hollow-server: No such file"), std::string::npos)
      << error;
  error.clear();
  EXPECT_EQ(ChildProcess::StartDetached({"/bin/true"}, "/nonexistent/dir/out.log", -1, error), 0);
  EXPECT_NE(error.find("cannot write /nonexistent/dir/out.log"), std::string::npos) << error;
}

TEST(ChildProcessTest, TheProgramDirIsWhereThisTestRuns) {
  EXPECT_EQ(ChildProcess::ProgramDir(), fs::canonical(HOLLOW_BUILD_DIR));
}

}  // namespace
}  // namespace hollow
