// The real room service and two headless games over UDP on this machine, driven
// through their standard input; every step waits for the log line that shows it.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/net/FreePorts.h"

namespace {

using Clock = std::chrono::steady_clock;

// One program with its standard input ours and its output (stdout and stderr) read
// line by line.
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
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }

  /// Ends it with `signal` now, as a crash or `kill -9` would.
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

// A data folder of the test's own, removed with it.
struct TempDir {
  TempDir() {
    char dir[] = "/tmp/hollow-online-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    path = dir;
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string path;
};

TEST(OnlineProofTest, TwoGamesMeetOnTheRoomServiceAndPlayTogether) {
  const std::string build = HOLLOW_BUILD_DIR;
  const std::string port = std::to_string(hollow::test::FreeUdpPort());
  const TempDir dataA, dataB;
  Program server("server", {build + "/hollow-server", "--port", port});
  ASSERT_FALSE(server.WaitFor("listening on UDP port " + port).empty()) << server.All();
  auto game = [&](const std::string& data) {
    return std::vector<std::string>{
        build + "/hollow", "--headless", "--server",   "127.0.0.1:" + port,
        "--scene",         "Menu",       "--input",    "-",
        "--seconds",       "120",        "--data-dir", data};
  };
  Program a("A", game(dataA.path));
  Program b("B", game(dataB.path));

  std::printf("A names itself and creates a locked room\n");
  a.Send("0 type Canvas/MainMenu/NameField Ayla\n0 click Canvas/MainMenu/PlayOnlineButton");
  ASSERT_FALSE(a.WaitFor("Joined Lobby").empty()) << a.All();
  a.Send(
      "0 click Canvas/RoomBrowser/CreateButton\n"
      "0.1 type Canvas/CreatePanel/RoomNameField crypt\n"
      "0.1 type Canvas/CreatePanel/PasswordField Moth\n"
      "0.2 click Canvas/CreatePanel/MapPicker/Scroll/Content/MapButton\n"
      "0.3 click Canvas/CreatePanel/CreateButton");
  ASSERT_FALSE(a.WaitFor("Oda başarıyla oluşturuldu: crypt").empty()) << a.All();
  ASSERT_FALSE(a.WaitFor("odadayız").empty()) << a.All();

  std::printf("B sees it listed with its lock\n");
  b.Send("0 type Canvas/MainMenu/NameField Bora\n0 click Canvas/MainMenu/PlayOnlineButton");
  ASSERT_FALSE(b.WaitFor("Joined Lobby").empty()) << b.All();
  const std::string entry = "Canvas/RoomBrowser/List/Scroll/Content/RoomEntry";
  ASSERT_FALSE(b.Ask(entry + " NetworkRoom.lockedRoom", "= true").empty()) << b.All();
  ASSERT_FALSE(b.Ask(entry + "/Count Text.text", "1/4").empty()) << b.All();

  std::printf("B fails with a wrong password, then joins with the right one\n");
  b.Send("0 click " + entry +
         "\n0.1 type Canvas/PasswordPrompt/PasswordField moth"
         "\n0.2 click Canvas/PasswordPrompt/ConfirmButton");
  ASSERT_FALSE(b.WaitFor("join refused: wrong password").empty()) << b.All();
  b.Send(
      "0 type Canvas/PasswordPrompt/PasswordField Moth\n"
      "0.1 click Canvas/PasswordPrompt/ConfirmButton");
  ASSERT_FALSE(b.WaitFor("odadayız").empty()) << b.All();
  ASSERT_FALSE(a.WaitFor("PLAYERENTEREDGİRDİ").empty()) << a.All();

  std::printf("Both mark ready; A starts\n");
  const std::string players = "Canvas/RoomView/Players/List/";
  b.Send("0 click " + players + "PlayerEntry2/ReadyButton");
  ASSERT_FALSE(b.Ask(players + "PlayerEntry2/ReadyButton/Ready Text.text", ">READY").empty())
      << b.All();
  a.Send("0 click " + players + "PlayerEntry1/ReadyButton");
  ASSERT_FALSE(a.Ask(players + "PlayerEntry1/ReadyButton/Ready Text.text", ">READY").empty())
      << a.All();
  ASSERT_FALSE(a.Ask(players + "PlayerEntry2/ReadyButton/Ready Text.text", ">READY").empty())
      << a.All();
  ASSERT_FALSE(a.Ask("Canvas/RoomView/StartButton Button.interactable", "= true").empty())
      << a.All();
  a.Send("0 click Canvas/RoomView/StartButton");

  std::printf("Both load House and get their characters\n");
  ASSERT_FALSE(a.WaitFor("GameStarted durumu: True", 60).empty()) << a.All();
  ASSERT_FALSE(b.WaitFor("GameStarted durumu: True", 60).empty()) << b.All();
  // Each has a character of its own to put somewhere, and sees the other's.
  for (Program* p : {&a, &b}) {
    p->Send("0 place 0 1.1 -3 0\n0 log own character placed");
    ASSERT_FALSE(p->WaitFor("own character placed").empty()) << p->All();
    EXPECT_FALSE(p->Saw("no character to place")) << p->All();
  }
  ASSERT_FALSE(a.Ask("Player NetView.viewId", "= 1001").empty()) << a.All();
  ASSERT_FALSE(b.Ask("Player NetView.viewId", "= 1001").empty()) << b.All();

  std::printf("A chat line from B reaches A\n");
  b.Send(
      "0 click Canvas/ChatButton\n0.1 type Canvas/Chat/ChatPanel/Field hello from Bora\n"
      "0.2 click Canvas/Chat/ChatPanel/SendButton");
  ASSERT_FALSE(a.Ask("Canvas/Chat/ChatCards/ChatCard/Line Text.text", "hello from Bora").empty())
      << a.All();
  ASSERT_FALSE(a.Ask("Canvas/Chat/ChatCards/ChatCard/Sender Text.text", "[Bora]").empty())
      << a.All();

  std::printf("B leaves and A's list shrinks\n");
  // The pause menu stops game time, so its button is pressed once it shows.
  b.Send("0 key down Escape\n0 key up Escape");
  ASSERT_FALSE(b.Ask("Canvas/PauseMenu/LeaveButton Button.interactable", "= true").empty())
      << b.All();
  b.Send("0 click Canvas/PauseMenu/LeaveButton");
  ASSERT_FALSE(a.WaitFor("BİRİ CIKTI CHAT MANAGER").empty()) << a.All() << b.All();
  a.Send("0 click Canvas/PlayersButton");
  ASSERT_FALSE(a.Ask("Canvas/TabMenu/TabList/TabRow/Name Text.text", "Ayla").empty()) << a.All();
  b.CloseInput();
  a.CloseInput();
}

}  // namespace

namespace {

TEST(OnlineProofTest, AKilledServerIsToldOnScreenWithinFiveSecondsThenMenuAndPlayOnlineSayWhere) {
  const std::string build = HOLLOW_BUILD_DIR;
  const std::string port = std::to_string(hollow::test::FreeUdpPort());
  const TempDir data;
  Program server("server", {build + "/hollow-server", "--port", port});
  ASSERT_FALSE(server.WaitFor("listening on UDP port " + port).empty()) << server.All();
  Program a("A", {build + "/hollow", "--headless", "--server", "127.0.0.1:" + port, "--scene",
                  "Menu", "--input", "-", "--seconds", "60", "--data-dir", data.path});
  a.Send("0 type Canvas/MainMenu/NameField Ayla\n0 click Canvas/MainMenu/PlayOnlineButton");
  ASSERT_FALSE(a.WaitFor("Joined Lobby").empty()) << a.All();
  a.Send(
      "0 click Canvas/RoomBrowser/CreateButton\n"
      "0.1 type Canvas/CreatePanel/RoomNameField crypt\n"
      "0.2 click Canvas/CreatePanel/MapPicker/Scroll/Content/MapButton\n"
      "0.3 click Canvas/CreatePanel/CreateButton");
  ASSERT_FALSE(a.WaitFor("odadayız").empty()) << a.All();

  std::printf("The server is killed; the panel says so within 5 s\n");
  server.Kill(SIGKILL);
  const Clock::time_point killed = Clock::now();
  const std::string lost = a.WaitFor("link lost: Connection to the room service lost", 5);
  const double seconds = std::chrono::duration<double>(Clock::now() - killed).count();
  ASSERT_FALSE(lost.empty()) << a.All();
  EXPECT_LT(seconds, 5.0);
  EXPECT_NE(lost.find("Timed out"), std::string::npos) << lost;
  const std::string window = "Canvas/LinkLoss/Window/";
  ASSERT_FALSE(a.Ask(window + "Title Text.text", "Connection to the room service lost").empty())
      << a.All();

  std::printf("Reconnecting gives up on a dead server and offers Retry and Menu\n");
  ASSERT_FALSE(a.WaitFor("offering Retry and Menu", 15).empty()) << a.All();
  ASSERT_FALSE(a.Ask(window + "Status Text.text", "Retry to rejoin crypt").empty()) << a.All();
  a.Send("0 click " + window + "MenuButton");
  ASSERT_FALSE(a.WaitFor("link: back to the menu").empty()) << a.All();

  std::printf("Play Online names the --server address and why it failed\n");
  a.Send("1 click Canvas/MainMenu/PlayOnlineButton");
  ASSERT_FALSE(a.Ask("Canvas/ConnectPanel/Status Text.text",
                     "Could not reach the server at 127.0.0.1:" + port)
                   .empty())
      << a.All();
  a.CloseInput();
}

TEST(OnlineArgsTest, ABadServerAddressExitsTwoWithOneReason) {
  struct Case {
    const char* args;
    const char* reason;
  } cases[] = {
      {"--headless --scene Menu --server", "--server needs HOST:PORT"},
      {"--headless --scene Menu --server host:0", "--server needs HOST:PORT"},
      {"--headless --scene Menu --server host:65536", "--server needs HOST:PORT"},
      {"--headless --scene Menu --server :47777", "--server needs HOST:PORT"},
      {"--headless --offline --map 0 --mode 3 --server host:1", "drop --server"},
  };
  for (const Case& c : cases) {
    std::string cmd = std::string(HOLLOW_BUILD_DIR) + "/hollow " + c.args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int status = pclose(p);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << c.args;
    EXPECT_NE(out.find(c.reason), std::string::npos) << c.args << "\n" << out;
  }
}

}  // namespace
