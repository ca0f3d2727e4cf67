/*
 * Starts the built programs through the shell and judges them by exit status and by what they
 * print or leave on disk. Arguments for hollow usually go through RunHollow; the runs that play a
 * game get a fresh folder from TempDir for their data and scripts, removed at the end of the test.
 * Where the sequence of events matters, InOrder turns the log into positions, and one npos means a
 * line was absent or came too early. The tests share no state, so each can run alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ShellRun.h"

namespace {

using hollow::test::RunShell;
using AppRun = hollow::test::ShellRun;

// The arguments are pasted into a shell command unquoted, so one string can carry several of them,
// but a path with a space would be split in two.
AppRun RunHollow(const std::string& args) {
  return RunShell(std::string(HOLLOW_BUILD_DIR) + "/hollow " + args);
}

TEST(HollowAppTest, RunsASceneHeadlessWithItsOwnDataFolder) {
  // mkdtemp replaces the six X's in place, so this has to be a writable array and not a pointer to
  // a literal.
  char dir[] = "/tmp/hollow-app-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  AppRun r = RunHollow(std::string("--headless --scene Menu --seconds 2 --data-dir ") + dir);
  EXPECT_EQ(r.status, 0) << r.output;
  // The preferences file in the given folder shows that --data-dir was obeyed.
  EXPECT_TRUE(std::filesystem::exists(std::string(dir) + "/prefs.db"));
  std::filesystem::remove_all(dir);
}

// Rows differ in how a missing value is told from a bad one: "--scene --seconds 1" must give the
// same reason as a trailing --scene, so an option is not swallowed as a scene name, while "--scene
// -1" is a value and is looked up as build index -1.
TEST(HollowAppTest, BadArgumentsExitTwoWithOneReason) {
  struct Case {
    const char* args;
    const char* reason;
  } cases[] = {
      {"--headless --scene Nowhere --seconds 1", "no scene named \"Nowhere\""},
      {"--headless --scene Menu --seconds abc", "--seconds needs a number"},
      {"--headless --scene Menu --seconds -1", "--seconds needs a number"},
      {"--headless --scene", "--scene needs a scene name"},
      {"--headless --frobnicate", "unknown argument --frobnicate"},
      {"--headless --seconds 1", "needs --scene"},
      {"--headless --offline --map 7 --mode 3 --seconds 1", "no map with identifier 7"},
      {"--headless --offline --map zero --mode 3", "--map needs a map identifier"},
      {"--headless --offline --map 0 --mode 4", "--mode needs a mode from 0 to 3"},
      {"--headless --offline --map 0 --mode -1", "--mode needs a mode from 0 to 3"},
      {"--headless --offline --mode 3", "--offline needs --map"},
      {"--headless --offline --map 0", "--offline needs --mode"},
      {"--headless --map 0 --mode 3 --scene Menu", "--map and --mode need --offline"},
      {"--headless --offline --map 0 --mode 3 --scene Menu", "drop --scene"},
      {"--headless --scene 9 --seconds 1", "no scene with build index 9 in content/scenes.json"},
      {"--headless --scene -1 --seconds 1", "no scene with build index -1"},
      {"--headless --scene Menu --seconds 1 --seconds 2", "--seconds is given twice"},
      {"--headless --scene Menu --input /nonexistent/walk.txt", "cannot be read"},
      {"--headless --scene --seconds 1", "--scene needs a scene name"},
      {"--headless --scene Menu --room crypt", "--room and --players go with --bots"},
      {"--headless --bots 2 --map 0 --mode 1 --players 3", "--players needs --room"},
      {"--headless --bots 2 --map 0 --mode 1 --room crypt --players 1", "at least --bots"},
      {"--headless --bots 1 --map 0 --mode 1 --room crypt --players 5", "from 1 to 4"},
  };
  for (const auto& c : cases) {
    AppRun r = RunHollow(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    // A substring is enough, so the wording around the reason may change without breaking the
    // table.
    EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.args << "\n" << r.output;
  }
}

TEST(HollowAppTest, HelpPrintsTheUsageOfEachAppAndExitsZero) {
  struct Case {
    const char* app;
    std::vector<std::string> options;  // each must be explained
  } cases[] = {
      {"hollow", {"--headless", "--scene", "--offline", "--input", "--screenshot", "--data-dir"}},
      {"hollow-server", {"--port", "--max-rooms"}},
  };
  for (const auto& c : cases) {
    // The leading space separates the flag from the program name it is appended to.
    for (const char* help : {" --help", " -h"}) {
      AppRun r = RunShell(std::string(HOLLOW_BUILD_DIR) + "/" + c.app + help);
      EXPECT_EQ(r.status, 0) << c.app << help << "\n" << r.output;
      // rfind with position 0 can match only at the very start, so anything printed before the
      // usage fails here.
      EXPECT_EQ(r.output.rfind(std::string("usage: ") + c.app + " ", 0), 0u) << r.output;
      // Two spaces before and one after demand an entry of its own in the option list; a mention
      // inside brackets on the usage line would not count.
      for (const auto& option : c.options)
        EXPECT_NE(r.output.find("  " + option + " "), std::string::npos) << option << r.output;
    }
  }
}

// Gives an empty string when the folder cannot be made. Callers must assert on that before
// building paths, or "/walk.txt" would land in the root folder.
std::string TempDir() {
  char dir[] = "/tmp/hollow-app-XXXXXX";
  return mkdtemp(dir) ? dir : "";
}

// Where each line first appears after the previous one; npos once one is missing.
std::vector<size_t> InOrder(const std::string& text, const std::vector<std::string>& lines) {
  // The result has one entry per line asked for, found or not, so callers can loop over it without
  // checking its size.
  std::vector<size_t> at;
  size_t from = 0;
  for (const auto& l : lines) {
    // Once from is npos it stays npos, so a single missing line marks the ones after it as missing
    // too.
    size_t p = from == std::string::npos ? std::string::npos : text.find(l, from);
    at.push_back(p);
    // Searching resumes behind the match, so a line listed twice must be printed twice: in "a b
    // a", {a, a} gives 0 and 4, but {b, b} gives 2 and npos.
    from = p == std::string::npos ? p : p + l.size();
  }
  return at;
}

TEST(HollowAppTest, AnOfflinePracticeGamePlaysItsFirstDay) {
  std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  AppRun r = RunHollow("--headless --offline --map 0 --mode 3 --seconds 20 --data-dir " + dir);
  EXPECT_EQ(r.status, 0) << r.output;
  // The first line is listed twice on purpose: both prints must come before the crate line, and
  // the day starts last.
  auto at = InOrder(r.output, {"STOP CİNEMATİC", "STOP CİNEMATİC", "Crateplayer Corontina",
                               "GameStarted durumu: True"});
  for (size_t p : at) EXPECT_NE(p, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("SETENEMYSTATS"), std::string::npos) << r.output;  // practice
  EXPECT_EQ(r.output.find("error: "), std::string::npos) << r.output;
  std::filesystem::remove_all(dir);
}

// The counterpart of the practice run: the SETENEMYSTATS line forbidden in mode 3 is required in
// mode 0, and it has to fall between the crate line and the start of the day.
TEST(HollowAppTest, AnOfflineGameOutsidePracticeSpawnsTheDaysMonster) {
  std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  AppRun r = RunHollow("--headless --offline --map 0 --mode 0 --seconds 12 --data-dir " + dir);
  EXPECT_EQ(r.status, 0) << r.output;
  auto at = InOrder(r.output, {"Crateplayer Corontina",
                               "SETENEMYSTATS called with viewID: ", "GameStarted durumu: True"});
  for (size_t p : at) EXPECT_NE(p, std::string::npos) << r.output;
  std::filesystem::remove_all(dir);
}

TEST(HollowAppTest, TheDayDoesNotStartBeforeItsTime) {
  std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  // 10.5 s is chosen to end between two events: late enough for the first line below, too early
  // for the second.
  AppRun r = RunHollow("--headless --offline --map 0 --mode 3 --seconds 10.5 --data-dir " + dir);
  EXPECT_EQ(r.status, 0) << r.output;
  // Without this check a run that never got going would pass, since the crate line would be absent
  // then as well.
  EXPECT_NE(r.output.find("STOP CİNEMATİC"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Crateplayer Corontina"), std::string::npos) << r.output;
  std::filesystem::remove_all(dir);
}

TEST(HollowAppTest, ScriptedInputDrivesTheCharacterAndReportsIt) {
  std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  std::string script = dir + "/walk.txt";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the game opens it. The stick is held forward from 12 s to 13.5 s, and the run
  // lasts until 14 s so that the release is played too.
  std::ofstream(script) << "# walk forward once the character exists\n"
                           "12 joystick 0 1\n"
                           "13.5 joystick 0 0\n";
  AppRun r = RunHollow("--headless --offline --map 0 --mode 3 --seconds 14 --input " + script +
                       " --data-dir " + dir);
  EXPECT_EQ(r.status, 0) << r.output;
  // Position and stamina are matched by their labels alone, as their values depend on the walk;
  // only the crouch state is fixed.
  for (const char* line : {"player position ", "player stamina ", "player crouch false"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;

  std::ofstream(script) << "1 key down W\n1.5 jump high\n";
  AppRun bad = RunHollow("--headless --offline --map 0 --mode 3 --seconds 2 --input " + script);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.output.find("line 2"), std::string::npos) << bad.output;
  std::filesystem::remove_all(dir);
}

// The menu by its build index, driven by scripted input as a player would: Offline
// Practice, the first map (House), Start.
TEST(HollowAppTest, ScriptedInputDrivesTheMenuIntoAnOfflineGame) {
  std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  std::string script = dir + "/menu.txt";
  // The clicks are 0.2 s apart and in the order a player needs: the panel first, then a map in it,
  // then Start.
  std::ofstream(script) << "0.2 click OfflinePracticeButton\n"
                           "0.4 click Canvas/OfflinePanel/MapPicker/Scroll/Maps/MapButton\n"
                           "0.6 click Canvas/OfflinePanel/StartButton\n";
  AppRun r =
      RunHollow("--headless --scene 1 --seconds 14 --input " + script + " --data-dir " + dir);
  EXPECT_EQ(r.status, 0) << r.output;
  auto at = InOrder(r.output, {"STOP CİNEMATİC", "Crateplayer Corontina", "player position "});
  for (size_t p : at) EXPECT_NE(p, std::string::npos) << r.output;
  // The game lines alone would not tell which click was dropped; this makes a skipped one fail by
  // itself.
  EXPECT_EQ(r.output.find("click skipped"), std::string::npos) << r.output;
  std::filesystem::remove_all(dir);
}

// `cmake --install` into a prefix of its own: the programs there find the content
// installed beside them, not the sources; HOLLOW_CONTENT_DIR still overrides.
TEST(HollowAppTest, AnInstalledGameRunsFromItsPrefix) {
  std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  const std::string prefix = dir + "/prefix";
  // Only the CMake path is quoted, so that one may contain spaces.
  AppRun install = RunShell(std::string("\"") + HOLLOW_CMAKE_COMMAND + "\" --install " +
                            HOLLOW_BUILD_DIR + " --prefix " + prefix);
  // Fatal, as are the two checks after it: the later runs need the installed programs and content.
  ASSERT_EQ(install.status, 0) << install.output;
  ASSERT_TRUE(std::filesystem::exists(prefix + "/bin/hollow-server"));
  ASSERT_TRUE(std::filesystem::exists(prefix + "/share/hollow/content/scenes.json"));

  // The variable is removed from the environment, or one inherited from the test run would hide
  // whether the program finds the content of its own prefix.
  const std::string hollow = "env -u HOLLOW_CONTENT_DIR " + prefix + "/bin/hollow";
  const std::string args = " --headless --scene 1 --seconds 0.5 --data-dir " + dir + "/data";
  AppRun r = RunShell(hollow + args);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("error: "), std::string::npos) << r.output;
  EXPECT_EQ(RunShell(prefix + "/bin/hollow-server --help").status, 0);

  // The prefix still has good content here, so exit 2 proves that the variable wins and that an
  // empty folder is not silently replaced by the installed one.
  std::filesystem::create_directories(dir + "/empty");
  AppRun elsewhere =
      RunShell("HOLLOW_CONTENT_DIR=" + dir + "/empty " + prefix + "/bin/hollow" + args);
  EXPECT_EQ(elsewhere.status, 2) << elsewhere.output;
  EXPECT_NE(elsewhere.output.find("HOLLOW_CONTENT_DIR is " + dir + "/empty, which holds no"),
            std::string::npos)
      << elsewhere.output;

  // This destroys the installation, so it comes last. With neither the variable nor the share
  // folder the program must stop and name its own path, not fall back on the source tree.
  std::filesystem::remove_all(prefix + "/share");
  AppRun gone = RunShell(hollow + args);
  EXPECT_EQ(gone.status, 2) << gone.output;
  EXPECT_NE(gone.output.find("no content folder beside " + prefix + "/bin/hollow"),
            std::string::npos)
      << gone.output;
  std::filesystem::remove_all(dir);
}

}  // namespace
