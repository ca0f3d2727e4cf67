#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct AppRun {
  int status;
  std::string output;
};

AppRun RunHollow(const std::string& args) {
  std::string cmd = std::string(HOLLOW_BUILD_DIR) + "/hollow " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(HollowAppTest, RunsASceneHeadlessWithItsOwnDataFolder) {
  char dir[] = "/tmp/hollow-app-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  AppRun r = RunHollow(std::string("--headless --scene Menu --seconds 2 --data-dir ") + dir);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(std::string(dir) + "/prefs.db"));
  std::filesystem::remove_all(dir);
}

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
  };
  for (const auto& c : cases) {
    AppRun r = RunHollow(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.args << "\n" << r.output;
  }
}

std::string TempDir() {
  char dir[] = "/tmp/hollow-app-XXXXXX";
  return mkdtemp(dir) ? dir : "";
}

// Where each line first appears after the previous one; npos once one is missing.
std::vector<size_t> InOrder(const std::string& text, const std::vector<std::string>& lines) {
  std::vector<size_t> at;
  size_t from = 0;
  for (const auto& l : lines) {
    size_t p = from == std::string::npos ? std::string::npos : text.find(l, from);
    at.push_back(p);
    from = p == std::string::npos ? p : p + l.size();
  }
  return at;
}

TEST(HollowAppTest, AnOfflinePracticeGamePlaysItsFirstDay) {
  std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  AppRun r = RunHollow("--headless --offline --map 0 --mode 3 --seconds 20 --data-dir " + dir);
  EXPECT_EQ(r.status, 0) << r.output;
  auto at = InOrder(r.output, {"STOP CİNEMATİC", "STOP CİNEMATİC", "Crateplayer Corontina",
                               "GameStarted durumu: True"});
  for (size_t p : at) EXPECT_NE(p, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("SETENEMYSTATS"), std::string::npos) << r.output;  // practice
  EXPECT_EQ(r.output.find("error: "), std::string::npos) << r.output;
  std::filesystem::remove_all(dir);
}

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
  AppRun r = RunHollow("--headless --offline --map 0 --mode 3 --seconds 10.5 --data-dir " + dir);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("STOP CİNEMATİC"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Crateplayer Corontina"), std::string::npos) << r.output;
  std::filesystem::remove_all(dir);
}

TEST(HollowAppTest, ScriptedInputDrivesTheCharacterAndReportsIt) {
  std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  std::string script = dir + "/walk.txt";
  std::ofstream(script) << "# walk forward once the character exists\n"
                           "12 joystick 0 1\n"
                           "13.5 joystick 0 0\n";
  AppRun r = RunHollow("--headless --offline --map 0 --mode 3 --seconds 14 --input " + script +
                       " --data-dir " + dir);
  EXPECT_EQ(r.status, 0) << r.output;
  for (const char* line : {"player position ", "player stamina ", "player crouch false"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;

  std::ofstream(script) << "1 key down W\n1.5 jump high\n";
  AppRun bad = RunHollow("--headless --offline --map 0 --mode 3 --seconds 2 --input " + script);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.output.find("line 2"), std::string::npos) << bad.output;
  std::filesystem::remove_all(dir);
}

}  // namespace
