/*
 * Runs the built program with --check-ui through the shell and checks how it ends for sound,
 * faulty and unknown screens and for bad argument lists. Each row of the table goes through
 * CheckUi to RunShell, which hands back the exit status and the merged output.
 */
#include <gtest/gtest.h>

#include <string>

#include "ShellRun.h"

namespace {

using hollow::test::RunShell;
using hollow::test::ShellRun;

// The arguments are pasted in unquoted, so the shell splits "Menu --seconds 3" into three words.
ShellRun CheckUi(const std::string& args) {
  return RunShell(std::string(HOLLOW_BUILD_DIR) + "/hollow --check-ui " + args);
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
    ShellRun r = CheckUi(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    // Matches a part of the output, so text around it may vary.
    EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args << "\n" << r.output;
  }
}

}  // namespace
