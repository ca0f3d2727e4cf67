// Two real games play a whole hard-mode match in a bot's room, each through the fault
// relay at 5 % loss and 100 ms round trip: the match ends, and at every day's end the
// two agree on the day, the dead, the doors and the monster.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "apps/RelayMatch.h"
#include "apps/ShellRun.h"

namespace hollow::test {
namespace {

TEST(BadNetworkProofTest, TwoGamesBehindALossyRelayAgreeAtEveryDaysEnd) {
  RelayMatchRun run = PlayRelayMatch(HOLLOW_BUILD_DIR, {});
  // A failed run stops here and prints its logs, since the lists compared below may then be
  // incomplete.
  ASSERT_TRUE(run.failure.empty()) << run.failure << "\n" << run.logs;
  std::printf("%zu days in %.0f s of real time; %s\n", run.endsA.size(), run.seconds,
              run.result.c_str());
  for (const std::string& line : run.endsA) std::printf("  A| %s\n", line.c_str());
  for (const std::string& line : run.endsB) std::printf("  B| %s\n", line.c_str());
  EXPECT_EQ(run.result.find("unfinished"), std::string::npos) << run.result;
  // Each game must report the end of the match once. The size check also guards the front() call
  // below, which needs an entry.
  ASSERT_EQ(run.overA.size(), 1u);
  EXPECT_EQ(run.overA, run.overB);
  // Two empty lists would agree on everything, so at least one day end must have been recorded.
  ASSERT_FALSE(run.endsA.empty());
  std::string told;
  for (const std::string& d : Disagreements(run)) told += d + "\n";
  EXPECT_TRUE(told.empty()) << told;
  // Lost after day 5, or won on day D: a day end for every day played.
  const std::string& over = run.overA.front();
  // The text after the last space of the closing line is taken as the day count: a line ending in
  // "3" needs three entries in endsA.
  EXPECT_EQ(over.substr(over.rfind(' ') + 1), std::to_string(run.endsA.size())) << over;
}

// Starts no game: hand-written day ends show that Disagreements does report differences, which
// gives its empty answer in the match test a meaning.
TEST(BadNetworkProofTest, TheComparisonCatchesGamesThatDisagree) {
  RelayMatchRun run;
  run.endsA = {"day end: day 1; dead Ayla, Bora; alive none; doors open 1/12: D; monster 1 0 2",
               "day end: day 2; dead Ayla, Bora; alive none; doors open 0/12: none; monster none"};
  run.endsB = run.endsA;
  EXPECT_TRUE(Disagreements(run).empty());
  run.endsB[0] = "day end: day 1; dead Ayla, Bora; alive none; doors open 1/12: D; monster 1.4 0 2";
  EXPECT_TRUE(Disagreements(run).empty()) << "0.4 m apart is near enough";
  struct Case {
    const char* b;
    const char* what;
  } cases[] = {
      {"day end: day 2; dead Ayla, Bora; alive none; doors open 1/12: D; monster 1 0 2", "the day"},
      {"day end: day 1; dead Ayla; alive Bora; doors open 1/12: D; monster 1 0 2", "the dead"},
      {"day end: day 1; dead Ayla, Bora; alive none; doors open 0/12: none; monster 1 0 2",
       "the doors"},
      {"day end: day 1; dead Ayla, Bora; alive none; doors open 1/12: D; monster 1 0 2.6",
       "m apart"},
      {"day end: day 1; dead Ayla, Bora; alive none; doors open 1/12: D; monster none",
       "one of them only"},
  };
  // Each case replaces only B's first day, on a fresh copy, so the second day still agrees and
  // adds no message. A monster at 2.6 against 2 is 0.6 m off and is reported, unlike the 0.4 m
  // above.
  for (const Case& c : cases) {
    RelayMatchRun bad = run;
    bad.endsB[0] = c.b;
    std::vector<std::string> found = Disagreements(bad);
    // Moving Bora from the dead to the alive changes two parts of the line, hence two messages
    // with the dead first; the other cases change one part.
    ASSERT_EQ(found.size(), c.what == std::string("the dead") ? 2u : 1u) << c.b;
    EXPECT_NE(found.front().find(c.what), std::string::npos) << found.front();
  }
  // A keeps two days and B one. B's first day still holds the position 0.4 m off, which is
  // tolerated, so the missing day gives the one message.
  run.endsB.pop_back();
  EXPECT_EQ(Disagreements(run).size(), 1u) << "a day missing";
}

// Each command line must be refused with status 2 and its reason. One bot and 2 guests would fit
// four seats but name no server; 3 bots and 2 guests make 5 and are refused even with one.
TEST(BadNetworkProofTest, ABotsRoomSeatsGuestsOnlyOnAServiceAndWithinFourSeats) {
  struct Case {
    const char* args;
    const char* reason;
  } cases[] = {
      {"--bots 1 --guests 2 --map 0 --mode 1", "--guests join over a room service"},
      {"--bots 2 --guests 3 --map 0 --mode 1 --server h:1", "--guests"},
      {"--bots 3 --guests 2 --map 0 --mode 1 --server h:1", "fill at most 4 seats"},
      {"--scene Menu --guests 1", "--guests goes with --bots"},
  };
  for (const Case& c : cases) {
    ShellRun run = RunShell(std::string(HOLLOW_BUILD_DIR) + "/hollow --headless " + c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.args << "\n" << run.output;
  }
}

}  // namespace
}  // namespace hollow::test
