/*
 * Runs the built `hollow` program through a shell with `--check-map` and checks what a user at the
 * command line would get. CheckMap turns one string of arguments into an exit status and the text
 * written. The table then pairs each string with the status and a piece of the text it must give:
 * 0 for a sound map, 1 for a faulty one, 2 for a request that cannot be carried out.
 */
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

// `args` reaches the shell unquoted, so "House --seconds 3" arrives as three words and "" as none.
// A status of -1 means that the command did not end by exiting.
CheckRun CheckMap(const std::string& args) {
  std::string cmd = std::string(HOLLOW_BUILD_DIR) + "/hollow --check-map " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(MapCheckAppTest, ExitsZeroOneOrTwoAsTheMapIsSoundFaultyOrUnknown) {
  struct Case {
    std::string args;
    int status;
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
    CheckRun r = CheckMap(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args << "\n" << r.output;
  }
}

}  // namespace
