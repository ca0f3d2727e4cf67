/*
 * Runs the built game as a separate process and judges it from outside, by its exit status, its
 * printed text and the files it leaves. The fixture gives a test its own temporary directory,
 * which serves as the game's data directory and takes the screenshots. Pictures are read back as
 * PNG and checked by size, contrast and mean colour. Tests that need a window are skipped with a
 * reason where none can be had.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "RenderTestSupport.h"
#include "ShellRun.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace hollow {
namespace {

using AppRun = test::ShellRun;

const std::string kApp = std::string(HOLLOW_BUILD_DIR) + "/hollow";

// The env text stands before the program in the shell line, so it can be variable assignments or
// an env command; an empty one leaves just a leading space.
AppRun RunApp(const std::string& env, const std::string& args) {
  return test::RunShell(env + " " + kApp + " " + args);
}

class ClientAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kApp)) GTEST_SKIP() << kApp << " is not built";
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/hollow-window-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    dir_ = dir;
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, when dir_ is still empty and there is nothing to
    // remove.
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
  // The 4 asks for four bytes per pixel whatever the file holds; n receives the file's own channel
  // count. MeanOf and Spread index their pixels by that same 4.
  stbi_uc* png = stbi_load(shot.c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(png) << r.output;
  stbi_image_free(png);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/prefs.db"));
}

// Mean colour of a box of the picture, in fractions of its size (top-left origin).
struct Rgb {
  double r = 0, g = 0, b = 0;
};
// Fractions are cut down to whole pixels and the far edges are left out: at 320x180 the menu's box
// covers x 16 to 127 and y 21 to 49. A box without pixels gives black instead of dividing by zero.
Rgb MeanOf(const stbi_uc* png, int w, int h, double x0, double y0, double x1, double y1) {
  Rgb sum;
  int n = 0;
  for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
    for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x, ++n) {
      const stbi_uc* p = png + 4 * (y * w + x);
      sum.r += p[0];
      sum.g += p[1];
      sum.b += p[2];
    }
  if (n) sum = {sum.r / n, sum.g / n, sum.b / n};
  return sum;
}

// Brightness of the lightest pixel minus that of the darkest, each the plain mean of its three
// colours: 0 for a picture of one colour, 255 when black and white both occur.
double Spread(const stbi_uc* png, int w, int h) {
  double lo = 255, hi = 0;
  for (int i = 0; i < w * h; ++i) {
    double l = (png[4 * i] + png[4 * i + 1] + png[4 * i + 2]) / 3.0;
    lo = std::min(lo, l);
    hi = std::max(hi, l);
  }
  return hi - lo;
}

// The game's own scenes, as a player first sees them: the menu with its red title
// on the left, and House's entrance hall with the red rug at the bottom middle.
TEST_F(ClientAppTest, TheMenuAndHouseLookAsTheyShould) {
  std::string why;
  if (!test::SharedWindow(&why)) GTEST_SKIP() << why;
  struct Case {
    const char* scene;
    double x0, y0, x1, y1;  // where the red is
  } cases[] = {{"Menu", 0.05, 0.12, 0.40, 0.28}, {"House", 0.40, 0.82, 0.60, 0.97}};
  for (const auto& c : cases) {
    const std::string shot = dir_ + "/" + c.scene + ".png";
    AppRun r = RunApp("", std::string("--scene ") + c.scene +
                              " --seconds 0.5 --size 320x180 --screenshot " + shot +
                              " --data-dir " + dir_);
    ASSERT_EQ(r.status, 0) << r.output;
    int w = 0, h = 0, n = 0;
    stbi_uc* png = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(png) << c.scene;
    EXPECT_GT(Spread(png, w, h), 60) << c.scene << " is nearly blank";
    Rgb red = MeanOf(png, w, h, c.x0, c.y0, c.x1, c.y1);
    // The factor asks for a clear lead of red and the 5 keeps out near-black boxes, where 1.5
    // times almost nothing is easily beaten. With green at 60, red must exceed 95.
    EXPECT_GT(red.r, 1.5 * red.g + 5) << c.scene;
    EXPECT_GT(red.r, 1.5 * red.b + 5) << c.scene;
    stbi_image_free(png);
  }
}

TEST_F(ClientAppTest, WithoutADisplayTheWindowSaysSoInOneLine) {
  // SDL_VIDEODRIVER is removed as well, because SDL lets it name a video driver directly, whatever
  // the display variables say.
  AppRun r = RunApp("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--data-dir " + dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output,
            "hollow: no display: cannot open a window (neither DISPLAY nor WAYLAND_DISPLAY is "
            "set)\n");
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
      // An offline game in a window is asked for as headless.
      {"--offline --map 0", "--offline needs --mode 0..3"},
      {"--offline --map 0 --mode 3 --scene Menu", "--offline loads its map's scene"},
      {"--map 0 --mode 3", "--map and --mode need --offline"},
      {"--headless --scene Menu --seconds 1 --screenshot shot.png", "need a window"},
      {"--headless --scene Menu --seconds 1 --fullscreen", "need a window"},
  };
  // The reason is searched for within the output, so other text may surround it; the status must
  // be exactly 2.
  for (const auto& c : cases) {
    AppRun r = RunApp("", c.args);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.args << "\n" << r.output;
  }
}

}  // namespace
}  // namespace hollow
