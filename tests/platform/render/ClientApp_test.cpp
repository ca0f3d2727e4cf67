/*
 * Runs the built client as a separate process and judges it by exit status, printed output and the
 * files it leaves. RunApp starts it through the shell, and the fixture gives each test a temporary
 * directory that is removed afterwards. Tests are skipped when the program is not built, and the
 * screenshot test also when no window can be opened.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "RenderTestSupport.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace hollow {
namespace {

struct AppRun {
  int status;
  std::string output;
};

const std::string kApp = std::string(HOLLOW_BUILD_DIR) + "/hollow";

AppRun RunApp(const std::string& env, const std::string& args) {
  // The env text stands before the program, so it can hold a whole env command. Standard error is
  // merged in because the tests look for messages in one output.
  std::string cmd = env + " " + kApp + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int status = pclose(p);
  // pclose returns a wait status, not an exit code. A run that did not exit normally becomes -1,
  // which no test expects.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class ClientAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kApp)) GTEST_SKIP() << kApp << " is not built";
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/hollow-window-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    dir_ = dir;
  }
  void TearDown() override {
    // TearDown also runs after SetUp skipped the test, when there is no directory to remove.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

TEST_F(ClientAppTest, ScreenshotOptionWritesTheLastFrameOfAScene) {
  std::string why;
  if (!test::SharedWindow(&why)) GTEST_SKIP() << why;
  const std::string shot = dir_ + "/menu.png";
  AppRun r = RunApp(
      "", "--scene Menu --seconds 0.2 --size 320x200 --screenshot " + shot + " --data-dir " + dir_);
  ASSERT_EQ(r.status, 0) << r.output;
  int w = 0, h = 0, n = 0;
  stbi_uc* png = stbi_load(shot.c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(png) << r.output;
  stbi_image_free(png);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/prefs.db"));
}

TEST_F(ClientAppTest, WithoutADisplayTheWindowSaysSoInOneLine) {
  // SDL_VIDEODRIVER is cleared too, since it could select a video driver that needs no display.
  AppRun r = RunApp("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--data-dir " + dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output,
            "hollow: no display: cannot open a window (neither DISPLAY nor WAYLAND_DISPLAY is "
            "set)\n");
  // The first test finds this file after a normal run, so its absence shows that the display is
  // checked before the data directory is used.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/prefs.db")) << "nothing is touched";
}

TEST_F(ClientAppTest, BadWindowArgumentsExitTwoWithTheReason) {
  struct Case {
    const char* args;
    const char* reason;
  } cases[] = {
      {"--size 12", "--size needs WIDTHxHEIGHT"},
      {"--size 0x600", "--size needs WIDTHxHEIGHT"},
      {"--size 800x", "--size needs WIDTHxHEIGHT"},
      {"--screenshot", "--screenshot needs a file name"},
      {"--screenshot shot.png", "--screenshot needs --seconds S"},
      {"--offline --map 0 --mode 3", "--offline, --map, --mode and --input run with --headless"},
      {"--headless --scene Menu --seconds 1 --screenshot shot.png", "need a window"},
      {"--headless --scene Menu --seconds 1 --fullscreen", "need a window"},
  };
  // In "0x600" the x separates width from height, so it asks for a width of 0 and is refused like
  // the incomplete sizes.
  for (const auto& c : cases) {
    AppRun r = RunApp("", c.args);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.args << "\n" << r.output;
  }
}

}  // namespace
}  // namespace hollow
