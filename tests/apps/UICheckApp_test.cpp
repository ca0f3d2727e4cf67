#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct CheckRun {
  int status;
  std::string output;  // stdout and stderr
};

CheckRun CheckUi(const std::string& args) {
  std::string cmd = std::string(HOLLOW_BUILD_DIR) + "/hollow --check-ui " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(UICheckAppTest, ExitsZeroOneOrTwoAsTheScreensAreSoundFaultyOrUnknown) {
  const std::string fixtures = std::string(HOLLOW_CONTENT_DIR) + "/../tests/tools/fixtures/";
  struct Case {
    std::string args;
    int status;
    std::string output;
  } cases[] = {
      {fixtures + "UiClean.json", 0, "ui " + fixtures + "UiClean.json: no problems\n"},
      {fixtures + "UiFaults.json", 1,
       "ui " + fixtures + "UiFaults.json: Canvas/Left: overlaps Canvas/Right"},
      {"Loading", 0, "ui Loading: no problems\n"},
      {"Nowhere", 2, "no scene named \"Nowhere\""},
      {"/no/such/scene.json", 2, "no scene file /no/such/scene.json"},
      {"", 2, "--check-ui needs a scene name or scene file"},
      {"Menu --seconds 3", 2, "--check-ui runs alone; drop --seconds"},
      {"Menu --check-map House", 2, "runs alone; drop --check"},
  };
  for (const Case& c : cases) {
    CheckRun r = CheckUi(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args << "\n" << r.output;
  }
}

}  // namespace
