// Bots playing House through their own clients: alone in practice a bot finds what an
// escape needs and gets out; a bot hides from a monster that comes near and comes out
// once it has gone; four bots in hard mode play the match to its end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bots/BotBrain.h"
#include "bots/BotMatch.h"
#include "platform/engine/SceneManager.h"
#include "platform/net/NetClient.h"
#include "player/PlayerController.h"
#include "session/PlayerManager.h"
#include "tools/ScriptedInput.h"

namespace hollow::test {
namespace {

constexpr int32_t kHouse = 0;
constexpr int32_t kHard = 1;
constexpr int32_t kPractise = 3;
constexpr int kFps = static_cast<int>(1 / BotMatch::kFrame + 0.5f);  // match.Step()s a second

class BotMatchTest : public ::testing::Test {
 protected:
  std::vector<std::string> told;
  BotMatch::Output Record() {
    return [this](const std::string& line) { told.push_back(line); };
  }
  void TearDown() override {
    if (!HasFailure()) return;
    for (const std::string& line : told) std::printf("told: %s\n", line.c_str());
  }
  bool Told(const std::string& part) const {
    for (const std::string& line : told)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
};

PlayerController* Character(World& world) {
  World::Scope scope(&world);
  return ScriptedInput::LocalCharacter(world);
}

TEST_F(BotMatchTest, ABotAloneInPractiseFindsWhatAnEscapeNeedsAndGetsOut) {
  BotMatch match(1, Record());
  std::string error;
  ASSERT_TRUE(match.Start(kHouse, kPractise, error)) << error;
  // Where the items land decides how long the search takes: most runs win within two
  // game minutes, the unlucky ones within ten (a few wall seconds either way).
  std::string result = match.Play(900);
  EXPECT_TRUE(result.starts_with("match result: won by ")) << result;
  EXPECT_TRUE(result.ends_with(" on day 1")) << result;
  EXPECT_TRUE(Told("day 1 begins"));
  EXPECT_TRUE(Told("Bot 1 took the ")) << "it picked up what the escape needs";
  EXPECT_FALSE(Told(" died"));
}

TEST_F(BotMatchTest, AMatchCutShortTellsWhereEachBotWasAndWhatItWasAbout) {
  BotMatch match(1, Record());
  std::string error;
  ASSERT_TRUE(match.Start(kHouse, kPractise, error)) << error;
  EXPECT_EQ(match.Play(15), "match result: unfinished");
  ASSERT_FALSE(told.empty());
  const std::string& last = told.back();
  EXPECT_TRUE(last.starts_with("Bot 1 is ")) << last;
  EXPECT_NE(last.find(" at ("), std::string::npos) << last;
}

TEST_F(BotMatchTest, TheSameSeedPlaysTheSameMatch) {
  auto play = [](uint64_t seed) {
    std::vector<std::string> lines;
    BotMatch match(
        2, [&](const std::string& line) { lines.push_back(line); }, std::nullopt, seed);
    std::string error;
    EXPECT_TRUE(match.Start(kHouse, kHard, error)) << error;
    lines.push_back(match.Play(40));
    return lines;
  };
  std::vector<std::string> first = play(11);
  EXPECT_EQ(play(11), first);
  // Where each bot stood at the end, to the tenth of a metre, is part of it.
  EXPECT_GE(first.size(), 3u);
}

TEST_F(BotMatchTest, ABotHidesWhenTheMonsterComesNearAndComesOutOnceItHasGone) {
  // Practice, so nothing hunts it; a stand-in for the monster's body is put beside it,
  // as the replicated monster shows on a client.
  BotMatch match(1, Record());
  std::string error;
  ASSERT_TRUE(match.Start(kHouse, kPractise, error)) << error;
  World& world = match.world(0);
  for (int i = 0; i < kFps * 30 && !Character(world); ++i) match.Step();
  PlayerController* pc = Character(world);
  ASSERT_NE(pc, nullptr);
  for (int i = 0; i < kFps / 2; ++i) match.Step();
  Object* monster = nullptr;
  {
    World::Scope scope(&world);
    monster = world.CreateObject("Monster");
    monster->setTag("Enemy");
    monster->transform()->setPosition(pc->transform()->position() + Vec3(2.5f, 0, 0));
  }
  // It follows the bot on its way to the hiding place, as a monster on its heels would.
  bool hid = false;
  for (int i = 0; i < kFps * 30 && !hid; ++i) {
    match.Step();
    hid = pc->hiding;
    if (!hid) {
      World::Scope scope(&world);
      monster->transform()->setPosition(pc->transform()->position() + Vec3(2.5f, 0, 0));
    }
  }
  ASSERT_TRUE(hid) << "doing " << BotBrain::DoingName(match.brain(0).doing());
  // It prowls beside the hiding place for longer than the bot waits: it stays in.
  {
    World::Scope scope(&world);
    monster->transform()->setPosition(pc->transform()->position() + Vec3(0, 0, 2));
  }
  for (int i = 0; i < kFps / 2; ++i) match.Step();
  EXPECT_EQ(match.brain(0).doing(), BotBrain::Doing::Hidden);
  EXPECT_EQ(match.brain(0).hidings(), 1);
  EXPECT_TRUE(Told("Bot 1 hides in "));
  for (int i = 0; i < kFps * (BotBrain::kCalmSeconds + 2); ++i) match.Step();
  EXPECT_TRUE(pc->hiding);
  EXPECT_FALSE(Told("Bot 1 comes out"));
  {
    World::Scope scope(&world);
    world.Destroy(monster);
  }
  bool out = false;
  for (int i = 0; i < kFps * (BotBrain::kCalmSeconds + 3) && !out; ++i) {
    match.Step();
    out = !pc->hiding;
  }
  EXPECT_TRUE(out) << "it comes out once nothing is seen or heard for a while";
  for (int i = 0; i < kFps / 2; ++i) match.Step();
  EXPECT_TRUE(Told("Bot 1 comes out"));

  // Yet not for ever: a monster waiting outside would hold the day. Out after a long
  // wait, it runs rather than going straight back in.
  World::Scope scope(&world);
  monster = world.CreateObject("Monster");
  monster->setTag("Enemy");
  auto prowl = [&] {
    match.Step();
    monster->transform()->setPosition(pc->transform()->position() + Vec3(0, 0, 2.5f));
  };
  for (int i = 0; i < kFps * 30 && !pc->hiding; ++i) prowl();
  ASSERT_TRUE(pc->hiding);
  for (int i = 0; i < kFps / 2; ++i) prowl();
  EXPECT_EQ(match.brain(0).hidings(), 2);
  int frames = kFps / 2;
  for (; frames < kFps * (BotBrain::kMostHideSeconds + 3) && pc->hiding; ++frames) prowl();
  EXPECT_FALSE(pc->hiding) << "it gives up hiding with the monster still about";
  EXPECT_GE(frames, kFps * (BotBrain::kMostHideSeconds - 1));
  bool backIn = false;
  for (int i = 0; i < kFps * 5; ++i) {
    prowl();
    backIn = backIn || match.brain(0).doing() == BotBrain::Doing::Hiding || pc->hiding;
  }
  EXPECT_FALSE(backIn);
}

TEST_F(BotMatchTest, FourBotsInHardModePlayTheMatchToItsEndWithinFiveDays) {
  // The long end-to-end check: four Worlds through up to five days, a few seconds.
  // Seeded, it plays the same match on every run (one that went all five days).
  BotMatch match(4, Record(), std::nullopt, 202);
  std::string error;
  ASSERT_TRUE(match.Start(kHouse, kHard, error)) << error;
  // Five days of at most a few minutes each.
  std::string result = match.Play(5 * 600.0);
  EXPECT_NE(result, "match result: unfinished");
  EXPECT_LE(match.day(), 5);
  EXPECT_TRUE(Told("day 1 begins"));
  if (result.starts_with("match result: lost")) {
    EXPECT_EQ(result, "match result: lost after day 5");
  }
  for (int i = 0; i < match.size(); ++i) {
    World::Scope scope(&match.world(i));
    const auto& players = net::NetClient::Of(match.world(i)).players();
    EXPECT_EQ(players.size(), 4u) << "every bot is a member of the room";
  }
}

}  // namespace
}  // namespace hollow::test
