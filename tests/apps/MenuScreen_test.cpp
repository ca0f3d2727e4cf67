/*
 * Runs the game and checks the picture it ends with, mostly by how much of a region is red. The
 * title's rect is computed from the scene file for the same window size as the run, then RedShare
 * counts pixels inside or beside it. The fixture gives each test its own folder for pictures,
 * scripts and data; one test runs headless and reads the log instead.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "RenderTestSupport.h"
#include "ScreenTest.h"
#include "ShellRun.h"

namespace hollow {
namespace {

class MenuScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/hollow-screen-XXXXXX";
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test works with an empty
    // dir_.
    ASSERT_TRUE(mkdtemp(dir));
    dir_ = dir;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

// The share of a box's pixels (top-left origin, y down) that look red.
double RedShare(const FrameImage& frame, int x0, int y0, int x1, int y1) {
  // The right and bottom edges are exclusive, so boxes that touch share no pixel: a 10 by 10 box
  // with 8 red pixels gives 0.08. An empty box gives 0 instead of dividing by zero.
  int red = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all)
      if (test::LooksRed(frame.At(x, y))) ++red;
  return all ? static_cast<double>(red) / all : 0;
}

TEST_F(MenuScreenTest, TheTitleIsDrawnRedInsideItsRect) {
  HOLLOW_NEED_WINDOW(window);
  constexpr int kW = 1280, kH = 720;
  test::ScreenRun run = test::RunScreen({.scene = "Menu", .width = kW, .height = kH}, dir_);
  ASSERT_EQ(run.status, 0) << run.output;
  // The rect below is computed for this width, so a frame of another size would be measured in the
  // wrong place.
  ASSERT_EQ(run.frame.width, kW) << run.output;
  auto title = test::ScreenRectIn(std::string(HOLLOW_CONTENT_DIR) + "/scenes/Menu.json",
                                  "Canvas/MainMenu/Title", kW, kH);
  ASSERT_TRUE(title);
  // The casts drop the fraction, giving whole pixel bounds for the loops in RedShare.
  const int x0 = static_cast<int>(title->x), y0 = static_cast<int>(title->y);
  const int x1 = static_cast<int>(title->xMax()), y1 = static_cast<int>(title->yMax());
  // The glyphs: a good share of red in the rect, none in a band of its height beside it.
  EXPECT_GT(RedShare(run.frame, x0, y0, x1, y1), 0.08);
  // Rules out a red background, which would satisfy the check above as well. The band starts 10
  // pixels to the right and is half as wide as the title: for a title from 400 to 880 it covers
  // 890 to 1130.
  EXPECT_LT(RedShare(run.frame, x1 + 10, y0, x1 + 10 + (x1 - x0) / 2, y1), 0.005);
  // Nothing red spills out over its edges.
  EXPECT_LT(RedShare(run.frame, x0, y1, x1, y1 + 12), 0.005);
  EXPECT_LT(RedShare(run.frame, x0 - 12, y0, x0, y1), 0.005);
}

TEST_F(MenuScreenTest, AScreenshotCommandWritesTheFrameAsPng) {
  HOLLOW_NEED_WINDOW(window);
  const std::string shot = dir_ + "/by-script.png";
  test::ScreenRun run = test::RunScreen(
      {.scene = "Menu", .script = "0.2 screenshot " + shot, .width = 400, .height = 300}, dir_);
  ASSERT_EQ(run.status, 0) << run.output;
  // Read back from the path named in the script, not from the frame the run returns, so the
  // command itself is tested.
  FrameImage picture = test::ReadPng(shot);
  EXPECT_EQ(picture.width, 400) << run.output;
  EXPECT_EQ(picture.height, 300);
  // The same menu as the picture at the end: the title's red is in both.
  auto title = test::ScreenRectIn(std::string(HOLLOW_CONTENT_DIR) + "/scenes/Menu.json",
                                  "Canvas/MainMenu/Title", 400, 300);
  ASSERT_TRUE(title);
  EXPECT_GT(RedShare(picture, static_cast<int>(title->x), static_cast<int>(title->y),
                     static_cast<int>(title->xMax()), static_cast<int>(title->yMax())),
            0.05);
}

TEST_F(MenuScreenTest, HeadlessAScreenshotCommandWarnsAndTheRunGoesOn) {
  const std::string shot = dir_ + "/none.png", script = dir_ + "/script.txt";
  // The log line comes after the screenshot, so its appearance shows that the script went on past
  // the warning.
  std::ofstream(script) << "0.1 screenshot " << shot << "\n0.2 log still here\n";
  test::ShellRun run = test::RunShell(std::string(HOLLOW_BUILD_DIR) +
                                      "/hollow --headless --scene Menu --seconds 0.3 " +
                                      "--input " + script + " --data-dir " + dir_);
  const std::string& out = run.output;
  EXPECT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("script line 1: no window, so no picture for " + shot), std::string::npos)
      << out;
  EXPECT_NE(out.find("0.2 still here"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(shot));
}

TEST_F(MenuScreenTest, LeaveMatchInThePauseMenuBringsTheMenuBack) {
  HOLLOW_NEED_WINDOW(window);
  constexpr int kW = 640, kH = 360;
  // A practice game, paused, left; the way back waits 2 s of real time while the pause
  // holds the game's clock, so the run leaves it several seconds.
  test::ScreenRun run = test::RunScreen({.offlineMap = 0,
                                         .mode = 3,
                                         .script = "2 key down Escape\n2.05 key up Escape\n"
                                                   "2.3 click Canvas/PauseMenu/LeaveButton",
                                         .seconds = 10,
                                         .width = kW,
                                         .height = kH},
                                        dir_);
  ASSERT_EQ(run.status, 0) << run.output;
  // A skipped click on Leave would keep the game paused; checking it first gives a clearer failure
  // than a missing title.
  EXPECT_EQ(run.output.find("click skipped"), std::string::npos) << run.output;
  auto title = test::ScreenRectIn(std::string(HOLLOW_CONTENT_DIR) + "/scenes/Menu.json",
                                  "Canvas/MainMenu/Title", kW, kH);
  ASSERT_TRUE(title);
  // The frame is the one at the end of the run, so the title's red in it means the menu was loaded
  // again and drawn.
  EXPECT_GT(RedShare(run.frame, static_cast<int>(title->x), static_cast<int>(title->y),
                     static_cast<int>(title->xMax()), static_cast<int>(title->yMax())),
            0.05)
      << "the menu's red title is on screen: " << run.png;
}

}  // namespace
}  // namespace hollow
