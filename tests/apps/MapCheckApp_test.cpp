/*
 * Runs hollow --check-map over a table of arguments and checks that the exit status tells a sound
 * map (0) from one with problems (1) and from an argument that cannot be checked (2).
 */
#include <gtest/gtest.h>

#include <string>

#include "ShellRun.h"

namespace {

using hollow::test::RunShell;
using hollow::test::ShellRun;

// Empty args leave --check-map without a value, which the table uses as a case.
ShellRun CheckMap(const std::string& args) {
  return RunShell(std::string(HOLLOW_BUILD_DIR) + "/hollow --check-map " + args);
}

TEST(MapCheckAppTest, ExitsZeroOneOrTwoAsTheMapIsSoundFaultyOrUnknown) {
  struct Case {
    std::string args;
    int status;
    // Matched anywhere in the output, so rows given by file path can leave out the name printed
    // before the colon.
    const char* output;
  } cases[] = {
      {"House", 0, "map House: no problems\n"},
      {std::string(HOLLOW_CONTENT_DIR) + "/../tests/tools/fixtures/SmallMap.json", 0,
       ": no problems\n"},
      // A scene that is not a match: every check that needs a match has its line.
      {std::string(HOLLOW_CONTENT_DIR) + "/scenes/Loading.json", 1,
       ": has no PlayerManager: no day starts and nobody is spawned\n"},
      {"Nowhere", 2, "no scene named \"Nowhere\""},
      {"Menu", 2, "scene \"Menu\" is no map of the map catalogue"},
      {"/no/such/map.json", 2, "no scene file /no/such/map.json"},
      {"", 2, "--check-map needs a map scene name or scene file"},
      {"House --seconds 3", 2, "--check-map runs alone; drop --seconds"},
  };
  for (const Case& c : cases) {
    ShellRun r = CheckMap(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args << "\n" << r.output;
  }
}

}  // namespace
