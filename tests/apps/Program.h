#pragma once
// A built program run as a child, with its standard input ours and its output
// (stdout and stderr) read line by line, and a data folder of a test's own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace hollow::test {

using Clock = std::chrono::steady_clock;

/// One program with its standard input ours and its output (stdout and stderr) read
/// line by line.
class Program {
 public:
  Program(std::string tag, const std::vector<std::string>& args) : tag_(std::move(tag)) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(in[1]);
      close(out[0]);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
    fcntl(out_, F_SETFL, O_NONBLOCK);
  }
  ~Program() {
    if (in_ >= 0) close(in_);
    Kill(SIGTERM);
    close(out_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  /// Sends `signal` and waits for the program to end; nothing once it has.
  void Kill(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  /// Sends scripted-input lines (times count from their arrival).
  void Send(const std::string& lines) {
    std::string text = lines + "\n";
    ASSERT_EQ(write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  /// Closes standard input: the game ends once what it was sent has run.
  void CloseInput() {
    close(in_);
    in_ = -1;
  }
  /// The next line holding `needle`, printed; empty when none came in `seconds`.
  std::string WaitFor(const std::string& needle, double seconds = 30) {
    Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(seconds));
    for (;;) {
      for (; next_ < lines_.size(); ++next_) {
        if (lines_[next_].find(needle) == std::string::npos) continue;
        std::printf("  %s| %s\n", tag_.c_str(), lines_[next_].c_str());
        std::fflush(stdout);
        return lines_[next_++];
      }
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
      if (left <= 0 || !ReadSome(left)) return {};
    }
  }
  /// Asks with `print` until the answer holds `expected`; that answer, or empty.
  std::string Ask(const std::string& what, const std::string& expected, double seconds = 20) {
    Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(seconds));
    while (Clock::now() < until) {
      Send("0 print " + what);
      std::string answer = WaitFor(what, 10);
      if (answer.find(expected) != std::string::npos) return answer;
      if (answer.empty()) return {};
    }
    return {};
  }
  /// True when any line so far holds `needle`.
  bool Saw(const std::string& needle) const {
    for (const std::string& l : lines_)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
  /// Everything it wrote, for a failure's message.
  std::string All() const {
    std::string all;
    for (const std::string& l : lines_) all += tag_ + "| " + l + "\n";
    return all;
  }

 private:
  bool ReadSome(int timeoutMs) {
    pollfd fd{out_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return true;
    char buf[8192];
    ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) return false;  // it ended
    partial_.append(buf, static_cast<size_t>(n));
    for (size_t nl; (nl = partial_.find('\n')) != std::string::npos; partial_.erase(0, nl + 1))
      lines_.push_back(partial_.substr(0, nl));
    return true;
  }

  std::string tag_;
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string partial_;
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

/// A data folder of the test's own, removed with it.
struct TempDir {
  TempDir() {
    char dir[] = "/tmp/hollow-online-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    path = dir;
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string path;
};

}  // namespace hollow::test
