// The real room service and headless games over UDP: a guest's game is killed in the
// middle of a day and started again; it comes back into the running match under its
// name, finds the day as it is, watches, and plays the next day. A stranger is told
// why the match is closed to it.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Program.h"
#include "platform/net/FreePorts.h"

namespace {

using hollow::test::Program;
using hollow::test::TempDir;

// The test creates a single room on a server of its own, so the first list entry is that room for
// every game. The path serves as a click target and as the start of the Count and Started text
// queries.
const std::string kEntry = "Canvas/RoomBrowser/List/Scroll/Content/RoomEntry";
const std::string kPlayers = "Canvas/RoomView/Players/List/";

// Names itself and opens the room browser.
void ToBrowser(Program& p, const std::string& name) {
  p.Send("0 type Canvas/MainMenu/NameField " + name + "\n0 click Canvas/MainMenu/PlayOnlineButton");
  // An ASSERT needs a function returning void, and a failure here ends this helper rather than the
  // test. The caller goes on to its own next check.
  ASSERT_FALSE(p.WaitFor("Joined Lobby").empty()) << p.All();
}

TEST(RejoinProofTest, AKilledGuestComesBackIntoTheRunningMatchUnderItsName) {
  const std::string build = HOLLOW_BUILD_DIR;
  const std::string port = std::to_string(hollow::test::FreeUdpPort());
  // Declared before the programs and so destroyed after them: each Program has ended its child
  // before the folder it writes to is removed. dataB serves both runs of B's game.
  const TempDir dataA("rejoin-proof"), dataB("rejoin-proof"), dataC("rejoin-proof"),
      dataD("rejoin-proof");
  Program server("server", {build + "/hollow-server", "--port", port});
  ASSERT_FALSE(server.WaitFor("listening on UDP port " + port).empty()) << server.All();
  auto game = [&](const std::string& data) {
    return std::vector<std::string>{
        build + "/hollow", "--headless", "--server",   "127.0.0.1:" + port,
        "--scene",         "Menu",       "--input",    "-",
        "--seconds",       "150",        "--data-dir", data};
  };
  Program a("A", game(dataA.path));
  Program b("B", game(dataB.path));
  Program c("C", game(dataC.path));

  std::printf("A creates a practice room; B and C join it\n");
  ToBrowser(a, "Ayla");
  a.Send(
      "0 click Canvas/RoomBrowser/CreateButton\n"
      "0.1 type Canvas/CreatePanel/RoomNameField crypt\n"
      "0.1 type Canvas/CreatePanel/Mode PRACTISE MODE\n"
      "0.2 click Canvas/CreatePanel/MapPicker/Scroll/Content/MapButton\n"
      "0.3 click Canvas/CreatePanel/CreateButton");
  ASSERT_FALSE(a.WaitFor("odadayız").empty()) << a.All();
  // B must read 1/4 and C 2/4 before clicking, so the guests enter one after the other. That order
  // gives A, B and C the entries 1, 2 and 3 used for the ready buttons below.
  int expected = 1;
  for (auto [p, name] : {std::pair{&b, "Bora"}, std::pair{&c, "Cem"}}) {
    ToBrowser(*p, name);
    ASSERT_FALSE(p->Ask(kEntry + "/Count Text.text", std::to_string(expected++) + "/4").empty())
        << p->All();
    p->Send("0 click " + kEntry);
    ASSERT_FALSE(p->WaitFor("odadayız").empty()) << p->All();
  }

  std::printf("Everybody is ready; A starts\n");
  int actor = 1;
  for (Program* p : {&a, &b, &c}) {
    const std::string button = kPlayers + "PlayerEntry" + std::to_string(actor++) + "/ReadyButton";
    p->Send("0 click " + button);
    // The match includes the '>', so READY has to follow that character directly; the word
    // somewhere else in the label does not count.
    ASSERT_FALSE(p->Ask(button + "/Ready Text.text", ">READY").empty()) << p->All();
  }
  ASSERT_FALSE(a.Ask("Canvas/RoomView/StartButton Button.interactable", "= true").empty())
      << a.All();
  a.Send("0 click Canvas/RoomView/StartButton");
  for (Program* p : {&a, &b, &c})
    ASSERT_FALSE(p->WaitFor("GameStarted durumu: True", 60).empty()) << p->All();

  std::printf("Day 1: A opens the kitchen door, C falls into the pit\n");
  const std::string door = "Door_Kitchen/Hinge/Leaf Interactable.open";
  a.Send(
      "0 place 5.4 0.1 -2.6 0\n0.3 aim Door_Kitchen/Hinge/Leaf\n"
      "0.5 key down E\n0.6 key up E");
  ASSERT_FALSE(a.Ask(door, "= true").empty()) << a.All();
  // B must have seen the door open before it is killed. The same query on the restarted game then
  // shows that the state was handed over on rejoining.
  ASSERT_FALSE(b.Ask(door, "= true").empty()) << b.All();
  // C dies while A and B live, so the day goes on with one player dead. The restarted game has to
  // learn of this death without having seen it.
  c.Send("0 place -5.5 -3.2 5.9 0");
  ASSERT_FALSE(c.WaitFor("ölüyorumss").empty()) << c.All();
  ASSERT_FALSE(a.WaitFor("yaşıyan var").empty()) << a.All();

  std::printf("B's game is killed and started again on the same data\n");
  b.Kill();
  Program b2("B2", game(dataB.path));
  ToBrowser(b2, "Bora");
  ASSERT_FALSE(b2.Ask(kEntry + "/Started Text.text", "Match in progress").empty()) << b2.All();
  b2.Send("0 click " + kEntry);
  ASSERT_FALSE(b2.WaitFor("odadayız").empty()) << b2.All();
  // Either outcome is accepted, so this is printed and not asserted. When the line is missing, the
  // wait costs its full 2 seconds.
  std::printf("  (its old connection %s)\n",
              !server.WaitFor("'Bora' joined room 'crypt' again", 2).empty()
                  ? "was still open and was replaced"
                  : "had timed out");

  std::printf("B is back in day 1, watching, with the door open\n");
  ASSERT_FALSE(b2.Ask("PlayerManager PlayerManager.isWatching", "= true", 30).empty()) << b2.All();
  ASSERT_FALSE(b2.Ask("PlayerManager PlayerManager.currentDay", "= 1").empty()) << b2.All();
  ASSERT_FALSE(b2.Ask(door, "= true").empty()) << b2.All();
  // The log line is a marker sent after the place command. Once it has been read, a refusal of
  // that place is among the lines Saw searches.
  b2.Send("0 place 0 1.1 -3 0\n0 log placing while watching");
  ASSERT_FALSE(b2.WaitFor("placing while watching").empty()) << b2.All();
  EXPECT_TRUE(b2.Saw("no character to place")) << "a spectator has no character of its own";
  ASSERT_FALSE(b2.Ask("Player NetView.viewId", "= 1001").empty()) << "A's character" << b2.All();
  EXPECT_FALSE(a.Saw("GameStarted durumu: False")) << "nobody's leaving ended the day";

  std::printf("A stranger sees why it cannot join\n");
  {
    // D has a new name and a data folder of its own, so nothing ties it to a player of the match.
    // The inner block ends its game before day 2.
    Program d("D", game(dataD.path));
    ToBrowser(d, "Deniz");
    ASSERT_FALSE(d.Ask(kEntry + "/Started Text.text", "Match in progress").empty()) << d.All();
    d.Send("0 click " + kEntry);
    ASSERT_FALSE(d.WaitFor("join refused: the match in room 'crypt' has started").empty())
        << d.All();
    ASSERT_FALSE(d.Ask("Canvas/RoomBrowser/Status Text.text", "has started").empty()) << d.All();
    d.CloseInput();
  }

  std::printf("A falls out of the level: day 2 gives B a character\n");
  // C is dead and B has no character, so A is the last one alive and its fall ends the day.
  a.Send("0 place 0 -30 0 0");
  ASSERT_FALSE(a.WaitFor("day ended", 20).empty()) << a.All();
  // B's judge found nobody alive either: it knew C for dead.
  ASSERT_FALSE(b2.WaitFor("Chekegingg", 10).empty()) << b2.All();
  EXPECT_FALSE(b2.Saw("yaşıyan var")) << b2.All();
  // WaitFor searches past the last line it returned, so this start comes after the judge's line
  // and cannot be one printed while joining day 1.
  ASSERT_FALSE(b2.WaitFor("GameStarted durumu: True", 30).empty()) << b2.All();
  ASSERT_FALSE(b2.Ask("PlayerManager PlayerManager.currentDay", "= 2").empty()) << b2.All();
  ASSERT_FALSE(b2.Ask("PlayerManager PlayerManager.isWatching", "= false").empty()) << b2.All();
  b2.Send("0 place 0 1.1 -3 0\n0 log own character placed");
  ASSERT_FALSE(b2.WaitFor("own character placed").empty()) << b2.All();
  size_t refusals = 0;
  // Stepping one past each hit keeps find from returning it again. The refusal while watching
  // counts as 1; a refused place on day 2 would make it 2.
  for (size_t at = 0; (at = b2.All().find("no character to place", at)) != std::string::npos; ++at)
    ++refusals;
  EXPECT_EQ(refusals, 1u) << "only the spectator was refused a place";
  for (Program* p : {&a, &c, &b2}) p->CloseInput();
}

}  // namespace
