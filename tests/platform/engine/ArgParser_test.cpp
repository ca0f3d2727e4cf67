/*
 * Feeds argument lists to a parser and checks the outcome, the values written and the exact error
 * text. Parsed declares the options and binds them to its own fields; Parse then returns Run, Bad
 * or Help, and on Bad the error holds one line about the offending argument. A parser remembers
 * which options were given, so the tests build a fresh Parsed for each list.
 */
#include "platform/engine/ArgParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hollow {
namespace {

// An app's worth of options, each kind once.
struct Parsed {
  // The numeric defaults lie outside the ranges their options accept, so a value that was never
  // written cannot pass for one that was read.
  bool headless = false;
  std::string scene;
  int32_t mode = -1;
  uint16_t port = 0;
  size_t bytes = 0;
  double seconds = -1;
  int width = 0, height = 0;
  ArgParser args;

  // The options hold pointers to the fields of this very object, and the size reader captures
  // this. A copied or moved Parsed would still write into the old one, so use it where it was
  // built.
  Parsed() {
    args.Flag("--headless", &headless)
        .Text("--scene", &scene, "a scene name")
        .Int<int32_t>("--mode", 0, 3, &mode, "a mode from 0 to 3")
        .Int<uint16_t>("--port", 1, 65535, &port, "a port number from 1 to 65535")
        .Int<size_t>("--bytes", 1, size_t{1} << 40, &bytes, "a size in bytes")
        .Number("--seconds", 0, 86400, &seconds, "a number of seconds from 0 to 86400")
        .Read("--size", "WIDTHxHEIGHT", [this](std::string_view text) {
          // Splits at the first x: "320x200" gives "320" and "200". "0x600" gives a width of 0,
          // which is below the minimum of 1, so it is refused and not taken for a hexadecimal
          // number.
          size_t x = text.find('x');
          if (x == std::string_view::npos) return false;
          auto w = ArgParser::ReadInt(text.substr(0, x), 1, 16384);
          auto h = ArgParser::ReadInt(text.substr(x + 1), 1, 16384);
          // Both halves are checked before either is stored, so a refused size leaves width and
          // height as they were.
          if (!w || !h) return false;
          width = static_cast<int>(*w);
          height = static_cast<int>(*h);
          return true;
        });
  }
};

TEST(ArgParser, GoodArgumentsAreReadIntoTheirOptions) {
  Parsed p;
  // The port and the byte count sit at the very top of their ranges; 1099511627776 is 2 to the
  // power of 40, more than 32 bits can hold.
  ASSERT_EQ(p.args.Parse({"--scene", "Menu", "--headless", "--mode", "3", "--port", "65535",
                          "--seconds", "0.5", "--size", "320x200", "--bytes", "1099511627776"}),
            ArgParser::Outcome::Run)
      << p.args.error();
  EXPECT_TRUE(p.headless);
  EXPECT_EQ(p.scene, "Menu");
  EXPECT_EQ(p.mode, 3);
  EXPECT_EQ(p.port, 65535);
  EXPECT_DOUBLE_EQ(p.seconds, 0.5);
  EXPECT_EQ(p.width, 320);
  EXPECT_EQ(p.height, 200);
  EXPECT_EQ(p.bytes, size_t{1} << 40);
  EXPECT_TRUE(p.args.given("--seconds"));
  EXPECT_TRUE(p.args.given("--headless"));

  Parsed none;
  EXPECT_EQ(none.args.Parse(std::vector<std::string>{}), ArgParser::Outcome::Run);
  // Lets a caller tell an option left out from one given with a value equal to its default.
  EXPECT_FALSE(none.args.given("--seconds"));
  EXPECT_FALSE(none.headless);
  EXPECT_EQ(none.mode, -1) << "an option not given keeps its default";
}

TEST(ArgParser, EdgesOfTheRangesAreTaken) {
  // Both ends of a range are included. "-0" reads as 0 although other negatives are refused, and
  // seconds accept an exponent, so "1e3" is 1000.
  struct Case {
    std::vector<std::string> args;
    int32_t mode;
    double seconds;
  } cases[] = {
      {{"--mode", "0", "--seconds", "0"}, 0, 0},
      {{"--mode", "3", "--seconds", "86400"}, 3, 86400},
      {{"--mode", "-0", "--seconds", "1e3"}, 0, 1000},
      {{"--mode", "2", "--seconds", "12"}, 2, 12},
  };
  for (const auto& c : cases) {
    Parsed p;
    ASSERT_EQ(p.args.Parse(c.args), ArgParser::Outcome::Run) << c.args[1] << p.args.error();
    EXPECT_EQ(p.mode, c.mode);
    EXPECT_DOUBLE_EQ(p.seconds, c.seconds);
  }
}

TEST(ArgParser, EachBadArgumentGivesOneLineNamingIt) {
  // A missing value and a bad one read differently: only the bad one is quoted after "not". An
  // option such as --headless is not swallowed as the value of --scene, yet "-1" and "-" are taken
  // as values and then refused. Numbers must fill the whole text, without spaces, plus sign or
  // unit. The long port number fits no 64-bit integer and must be refused, not wrapped into range;
  // 1099511627777 is one above the limit for bytes.
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--frobnicate"}, "unknown argument --frobnicate"},
      {{"Menu"}, "unknown argument Menu"},
      {{"--headless", "--headless"}, "--headless is given twice"},
      {{"--mode", "1", "--mode", "2"}, "--mode is given twice"},
      {{"--scene"}, "--scene needs a scene name"},
      {{"--scene", ""}, "--scene needs a scene name, not \"\""},
      {{"--scene", "--headless"}, "--scene needs a scene name"},
      {{"--mode", "4"}, "--mode needs a mode from 0 to 3, not \"4\""},
      {{"--mode", "-1"}, "--mode needs a mode from 0 to 3, not \"-1\""},
      {{"--mode", "1.5"}, "--mode needs a mode from 0 to 3, not \"1.5\""},
      {{"--mode", " 1"}, "--mode needs a mode from 0 to 3, not \" 1\""},
      {{"--mode", "+1"}, "--mode needs a mode from 0 to 3, not \"+1\""},
      {{"--mode", "-"}, "--mode needs a mode from 0 to 3, not \"-\""},
      {{"--port", "0"}, "--port needs a port number from 1 to 65535, not \"0\""},
      {{"--port", "70000"}, "--port needs a port number from 1 to 65535, not \"70000\""},
      {{"--port", "12ab"}, "--port needs a port number from 1 to 65535, not \"12ab\""},
      {{"--port", "99999999999999999999999"},
       "--port needs a port number from 1 to 65535, not \"99999999999999999999999\""},
      {{"--seconds", "abc"}, "--seconds needs a number of seconds from 0 to 86400, not \"abc\""},
      {{"--seconds", "-1"}, "--seconds needs a number of seconds from 0 to 86400, not \"-1\""},
      {{"--seconds", "nan"}, "--seconds needs a number of seconds from 0 to 86400, not \"nan\""},
      {{"--seconds", "inf"}, "--seconds needs a number of seconds from 0 to 86400, not \"inf\""},
      {{"--seconds", "0x10"}, "--seconds needs a number of seconds from 0 to 86400, not \"0x10\""},
      {{"--seconds", "1e9"}, "--seconds needs a number of seconds from 0 to 86400, not \"1e9\""},
      {{"--seconds", "2s"}, "--seconds needs a number of seconds from 0 to 86400, not \"2s\""},
      {{"--bytes", "1099511627777"}, "--bytes needs a size in bytes, not \"1099511627777\""},
      {{"--size", "800x"}, "--size needs WIDTHxHEIGHT, not \"800x\""},
      {{"--size", "0x600"}, "--size needs WIDTHxHEIGHT, not \"0x600\""},
      {{"--headless", "--seconds"}, "--seconds needs a number of seconds from 0 to 86400"},
  };
  for (const auto& c : cases) {
    // A parser used before would report options from an earlier case as given twice.
    Parsed p;
    std::string shown;
    // Brackets keep empty arguments and leading spaces visible in a failure message.
    for (const auto& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(p.args.Parse(c.args), ArgParser::Outcome::Bad) << shown;
    EXPECT_EQ(p.args.error(), c.error) << shown;
  }
}

TEST(ArgParser, HelpStopsTheReadingWhereverItIs) {
  // In the third list the unknown argument comes after --help and is never reached, so the outcome
  // is Help and not Bad. Only the first list spells out its type; the others take theirs from it.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--headless", "--help", "--frobnicate"}}) {
    Parsed p;
    EXPECT_EQ(p.args.Parse(args), ArgParser::Outcome::Help) << args[0];
  }
  // A bad argument before it is still the answer: the reading stops there.
  Parsed p;
  EXPECT_EQ(p.args.Parse({"--mode", "9", "--help"}), ArgParser::Outcome::Bad);
}

// The count of 4 includes the program name. If it were not skipped, "hollow" would be an unknown
// argument and the outcome Bad.
TEST(ArgParser, ArgvSkipsTheProgramName) {
  Parsed p;
  const char* argv[] = {"hollow", "--headless", "--mode", "2"};
  ASSERT_EQ(p.args.Parse(4, argv), ArgParser::Outcome::Run) << p.args.error();
  EXPECT_TRUE(p.headless);
  EXPECT_EQ(p.mode, 2);
}

}  // namespace
}  // namespace hollow
