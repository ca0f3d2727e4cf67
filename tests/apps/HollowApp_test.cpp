#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
  };
  for (const auto& c : cases) {
    AppRun r = RunHollow(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.args << "\n" << r.output;
  }
}

}  // namespace
