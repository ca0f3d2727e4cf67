// The real room service and two headless games over UDP on this machine, driven
// through their standard input; every step waits for the log line that shows it.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Program.h"
#include "platform/net/FreePorts.h"

namespace {

using hollow::test::Program;
using hollow::test::TempDir;

// The steps build on each other, so nearly every check is fatal: a later one would only wait in
// vain and bury the real cause. The failure text is the whole log of the program concerned.
TEST(OnlineProofTest, TwoGamesMeetOnTheRoomServiceAndPlayTogether) {
  const std::string build = HOLLOW_BUILD_DIR;
  const std::string port = std::to_string(hollow::test::FreeUdpPort());
  const TempDir dataA, dataB;
  Program server("server", {build + "/hollow-server", "--port", port});
  // The games start only after this line, so their first connection finds the service ready.
  ASSERT_FALSE(server.WaitFor("listening on UDP port " + port).empty()) << server.All();
  // Both games get the same arguments except for the data folder, so neither sees the other's
  // saved name or settings. The dash makes them read commands from standard input, which Send
  // writes to.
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
  // The times never go down, so both fields and the map are set before the last click creates the
  // room.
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
  // The lock and the count are read from B's own list, so they must have come through the service.
  // A is the only one inside, hence 1/4.
  ASSERT_FALSE(b.Ask(entry + " NetworkRoom.lockedRoom", "= true").empty()) << b.All();
  ASSERT_FALSE(b.Ask(entry + "/Count Text.text", "1/4").empty()) << b.All();

  std::printf("B fails with a wrong password, then joins with the right one\n");
  // The wrong password differs from the right one only in the case of its first letter, so a
  // comparison that ignores case would fail the test.
  b.Send("0 click " + entry +
         "\n0.1 type Canvas/PasswordPrompt/PasswordField moth"
         "\n0.2 click Canvas/PasswordPrompt/ConfirmButton");
  ASSERT_FALSE(b.WaitFor("join refused: wrong password").empty()) << b.All();
  // The entry is not clicked again: the prompt has to stay usable after a refusal.
  b.Send(
      "0 type Canvas/PasswordPrompt/PasswordField Moth\n"
      "0.1 click Canvas/PasswordPrompt/ConfirmButton");
  ASSERT_FALSE(b.WaitFor("odadayız").empty()) << b.All();
  // The join must be seen on both sides, as the next steps read A's list too.
  ASSERT_FALSE(a.WaitFor("PLAYERENTEREDGİRDİ").empty()) << a.All();

  std::printf("Both mark ready; A starts\n");
  const std::string players = "Canvas/RoomView/Players/List/";
  // B came second, so its row is PlayerEntry2 and A's is PlayerEntry1.
  b.Send("0 click " + players + "PlayerEntry2/ReadyButton");
  ASSERT_FALSE(b.Ask(players + "PlayerEntry2/ReadyButton/Ready Text.text", ">READY").empty())
      << b.All();
  a.Send("0 click " + players + "PlayerEntry1/ReadyButton");
  ASSERT_FALSE(a.Ask(players + "PlayerEntry1/ReadyButton/Ready Text.text", ">READY").empty())
      << a.All();
  // This is B's row as A shows it, so B's ready mark must have crossed the network.
  ASSERT_FALSE(a.Ask(players + "PlayerEntry2/ReadyButton/Ready Text.text", ">READY").empty())
      << a.All();
  // The start button is awaited before it is clicked, since a click while it is disabled would
  // start nothing.
  ASSERT_FALSE(a.Ask("Canvas/RoomView/StartButton Button.interactable", "= true").empty())
      << a.All();
  a.Send("0 click Canvas/RoomView/StartButton");

  std::printf("Both load House and get their characters\n");
  // Loading the map and reaching the first day takes longer than a menu step, hence the limit of
  // 60 s.
  ASSERT_FALSE(a.WaitFor("GameStarted durumu: True", 60).empty()) << a.All();
  ASSERT_FALSE(b.WaitFor("GameStarted durumu: True", 60).empty()) << b.All();
  // Each has a character of its own to put somewhere, and sees the other's.
  for (Program* p : {&a, &b}) {
    // The log command follows the place command, so once its text appears the placement has been
    // handled, and the absence of a complaint on the line below means something.
    p->Send("0 place 0 1.1 -3 0\n0 log own character placed");
    ASSERT_FALSE(p->WaitFor("own character placed").empty()) << p->All();
    EXPECT_FALSE(p->Saw("no character to place")) << p->All();
  }
  // Both games must report the same id for the object they find as Player, so they agree on it.
  ASSERT_FALSE(a.Ask("Player NetView.viewId", "= 1001").empty()) << a.All();
  ASSERT_FALSE(b.Ask("Player NetView.viewId", "= 1001").empty()) << b.All();

  std::printf("A chat line from B reaches A\n");
  b.Send(
      "0 click Canvas/ChatButton\n0.1 type Canvas/Chat/ChatPanel/Field hello from Bora\n"
      "0.2 click Canvas/Chat/ChatPanel/SendButton");
  // Read from A's chat card, though B typed it; the sender check after it expects B's name in
  // brackets.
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
  // Either side could be the cause here, so both logs are printed.
  ASSERT_FALSE(a.WaitFor("BİRİ CIKTI CHAT MANAGER").empty()) << a.All() << b.All();
  a.Send("0 click Canvas/PlayersButton");
  // Once B has gone, the row found in the list must be A's own.
  ASSERT_FALSE(a.Ask("Canvas/TabMenu/TabList/TabRow/Name Text.text", "Ayla").empty()) << a.All();
  b.CloseInput();
  a.CloseInput();
}

}  // namespace

namespace {

// Ports 0 and 65536 lie just outside the valid range of 1 to 65535, and ":47777" has a port but no
// host. The last row has a well-formed address, which is refused because it is combined with
// --offline.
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
    // popen reads standard output only, so 2>&1 is needed to catch reasons printed to standard
    // error.
    std::string cmd = std::string(HOLLOW_BUILD_DIR) + "/hollow " + c.args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    // fread adds no terminating zero, so exactly n bytes are appended; the loop ends when it
    // returns 0.
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // pclose waits for the program and returns its wait status. It comes after the loop has read
    // everything, so the program is not cut off while still writing.
    int status = pclose(p);
    // A program ended by a signal has no exit code; -1 stands in for it and can never equal 2.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << c.args;
    EXPECT_NE(out.find(c.reason), std::string::npos) << c.args << "\n" << out;
  }
}

}  // namespace
