/*
 * Checks the two ways of setting service limits: command line flags, taken one at a time by
 * TakeLimitFlag, and a file of name = value lines read by LoadLimitsFile. Both write into a
 * ServiceLimits and explain a refusal in an error string. The flag reader also moves the caller's
 * index past a value it has used, which lets it share a loop with other flags.
 */
#include "platform/net/ServiceLimits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace hollow::net {
namespace {

struct FlagCase {
  std::vector<const char*> args;
  LimitFlag result;
  const char* error;  ///< a part of the error, for Bad
};

TEST(ServiceLimits, FlagsSetLimitsAndRefuseBadValues) {
  // The refused values fail in different ways: 0 is below the range, 2.5 is not whole, nan lies in
  // no range, and 12kb has text after its digits. --port is left for another parser and is no
  // error.
  const FlagCase cases[] = {
      {{"--max-peers-per-address", "4"}, LimitFlag::Taken, ""},
      {{"--bytes-per-second", "65536.5"}, LimitFlag::Taken, ""},
      {{"--spawn-templates", "Player,Items/"}, LimitFlag::Taken, ""},
      {{"--port", "7000"}, LimitFlag::NotALimit, ""},
      {{"--max-peers-per-address"}, LimitFlag::Bad, "needs a value"},
      {{"--max-peers-per-address", "0"}, LimitFlag::Bad, "whole number in 1..4000"},
      {{"--max-rooms", "2.5"}, LimitFlag::Bad, "whole number"},
      {{"--messages-per-second", "nan"}, LimitFlag::Bad, "a number in"},
      {{"--max-queued-bytes", "12kb"}, LimitFlag::Bad, "--max-queued-bytes '12kb'"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.args[0]);
    ServiceLimits limits;
    std::string error;
    int i = 0;
    EXPECT_EQ(TakeLimitFlag(static_cast<int>(k.args.size()), k.args.data(), i, limits, error),
              k.result);
    EXPECT_NE(error.find(k.error), std::string::npos) << error;
  }
  ServiceLimits limits;
  std::string error;
  const char* args[] = {"--spawn-templates", "Player,Items/", "--bytes-per-second", "65536.5"};
  // Two rounds cover the four arguments, since each call moves `i` onto the value and ++i then
  // steps to the next flag. If `i` stayed put, "Player,Items/" would be tried as a flag and the
  // assert would fail.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(TakeLimitFlag(4, args, i, limits, error), LimitFlag::Taken);
  EXPECT_EQ(limits.spawnTemplatePrefixes, (std::vector<std::string>{"Player", "Items/"}));
  EXPECT_EQ(limits.bytesPerSecond, 65536.5);
}

TEST(ServiceLimits, AFileSetsLimitsAndNamesItsBadLine) {
  std::string path = testing::TempDir() + "limits.conf";
  {
    // The inner block closes the stream, so the text is on disk before it is loaded.
    std::ofstream out(path);
    out << "# a busy night\nmax-rooms = 200\n\n  max-peers-per-address=2   # one family\n";
  }
  ServiceLimits limits;
  std::string error;
  ASSERT_TRUE(LoadLimitsFile(path, limits, error)) << error;
  EXPECT_EQ(limits.maxRooms, 200);
  EXPECT_EQ(limits.maxPeersPerAddress, 2);
  {
    std::ofstream out(path);
    out << "max-rooms = 200\nmax-romos = 3\n";
  }
  EXPECT_FALSE(LoadLimitsFile(path, limits, error));
  // Lines count from 1, and the message carries the path, the line and the name as it was written.
  EXPECT_EQ(error, path + ": line 2: unknown limit 'max-romos'");
  std::remove(path.c_str());
  EXPECT_FALSE(LoadLimitsFile(path, limits, error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
  EXPECT_NE(LimitsHelp().find("--max-peers-per-address 8\n"), std::string::npos) << LimitsHelp();
}

}  // namespace
}  // namespace hollow::net
