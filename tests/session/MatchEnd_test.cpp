/*
 * Plays matches to their end on the simulated network and compares what is left on the clients:
 * result screen, coins, advert count, countdown text and active scene. A typical test brings day 1
 * up, calls a director method inside one client's World::Scope, then steps simulated time and
 * reads the other clients. Each client has its own world, prefs and log, so a result seen
 * elsewhere has travelled through the room. The House test at the end uses one offline World and
 * polls it in small steps instead.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "interaction/contract/ITakeable.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Button.h"
#include "player/Hand.h"
#include "player/PlayerController.h"
#include "player/PlayerVisual.h"
#include "session/MatchFixture.h"
#include "sim/OfflinePractice.h"

namespace hollow::test {

/// A carried item that counts, on each client, the releases that reach it.
class MatchEndItem : public Behaviour, public ITakeable {
  HOLLOW_COMPONENT(MatchEndItem, Behaviour)

 public:
  // Set from the scene JSON, where it refers back to the item's own object. SetDropRPCCall sends
  // through it, so an item must be loaded with this field filled in before it can be released.
  Ref<net::NetView> PV;
  int released = 0;
  std::string ItemName() const override { return "Cutter"; }
  void SetTake(int32_t) override {}
  void Destroy() override {}
  void SetDrop() override {}
  // Sends the release through the view instead of counting here, so `released` rises on a client
  // when the RPC arrives there.
  void SetDropRPCCall() override { PV->RPC("SetDropRPC", net::RpcTarget::All); }
  void SetDropRPC() { ++released; }
};

// These strings are the link to the map JSON and to SetDropRPCCall: renaming the field or the RPC
// on one side alone breaks the lookup by name.
HOLLOW_TYPE(MatchEndItem) {
  t.Field("PV", &MatchEndItem::PV).Rpc("SetDropRPC", &MatchEndItem::SetDropRPC);
}

namespace {

// Position in the scenes.json the fixture writes: Lobby 0, Menu 1, Map 2. The House test expects
// the menu at the same index in the game's own content.
constexpr int kMenu = 1;

bool Active(World& w, const char* path) {
  return w.Find(path) != nullptr;  // Find sees active objects only
}

// Compared as a whole string, so it has to match the director's text to the letter: 8 gives
// "Lobiye dönmeye: 8 saniye kaldı".
std::string Countdown(int seconds) {
  return "Lobiye dönmeye: " + std::to_string(seconds) + " saniye kaldı";
}

// A room of `players` whose first day is running, in room mode `mode`.
std::unique_ptr<Match> Playing(int players, int mode) {
  auto m = std::make_unique<Match>(players);
  m->Host(mode);
  // Guests join before the start so that they get a character on day 1; someone who comes in while
  // a day is running has to watch until the next one.
  for (int i = 1; i < players; ++i) m->Join(i);
  m->Start();
  // EXPECT, because gtest's fatal ASSERT macros need a function returning void. A timeout is
  // therefore recorded and the match is still handed back.
  for (int i = 0; i < players; ++i) EXPECT_TRUE(m->UntilGameStarted(i, true)) << i;
  m->Run(0.2);
  return m;
}

// Acts as client `i`: the scope makes its world the current one during the call. `state` ends up
// in the animator trigger, so 1 sets "win1".
void Finish(Match& m, int i, int state) {
  World::Scope scope(&m.world(i));
  m.director(i)->FinishGame(state);
}

// Takes the clients by number so that a test can leave out one that went its own way, such as the
// host that quits during the countdown.
bool AllOnTheMenu(Match& m, std::initializer_list<int> clients) {
  for (int i : clients)
    if (m.world(i).scenes().activeSceneIndex() != kMenu) return false;
  return true;
}

// ---- winning

TEST(MatchEndTest, AHardModeBikeEscapeWinsOnEveryClientAndTheHostTakesTheRoomToTheMenu) {
  auto m = Playing(3, 1);  // room mode 1: HARD
  ASSERT_EQ(m->director(0)->gamemod, session::MODE::HARD);
  // The escape ends on a guest, and on the other guest as well: one win all the same.
  Finish(*m, 1, 1);
  // No step lies between the two calls, so this guest finishes without having waited for the other
  // guest's win.
  Finish(*m, 2, 1);
  m->Run(0.2);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("client " + std::to_string(i));
    EXPECT_TRUE(m->director(i)->cinematicCameraAnimator->GetTrigger("win1"));
    EXPECT_TRUE(Active(m->world(i), "Canvas/Win"));
    EXPECT_FALSE(Active(m->world(i), "Canvas/Lose"));
    // Two wins were sent but the coins are added once: 120, not 240.
    EXPECT_EQ(m->world(i).prefs().GetInt("Money"), 120);
    EXPECT_EQ(m->world(i).prefs().GetInt("AdTime"), 1);
    EXPECT_EQ(session::ReadRoomProperty<bool>(m->client(i), session::keys::GameStarted), false);
    EXPECT_EQ(m->director(i)->countDownWinText->text, Countdown(15));
  }
  // One win counted and the other was logged by the host as having no effect, hence exactly one
  // entry.
  EXPECT_EQ(m->log(0).Count("this win changes nothing"), 1u);
  // One countdown, one number a second.
  m->Run(7);
  // 7.2 s after the wins seven whole seconds are gone, so 15 - 7 = 8. Two countdowns running side
  // by side would have moved the number faster.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m->director(i)->countDownWinText->text, Countdown(8)) << i;
  m->Run(7.3);
  // 0.2 + 7 + 7.3 = 14.5 s: 15 - 14 = 1, the last number before the menu, with the map still
  // loaded.
  EXPECT_EQ(m->director(2)->countDownWinText->text, Countdown(1));
  EXPECT_EQ(m->world(0).scenes().activeSceneIndex(), kMapScene);
  // About 15.1 s after the win the host loads the menu and every client follows,
  // the guests that finished the match themselves included.
  ASSERT_TRUE(m->net().StepUntil([&] { return AllOnTheMenu(*m, {0, 1, 2}); }, 2));
  // The guests follow the host's scene load as members of the room; nobody leaves it to reach the
  // menu.
  EXPECT_TRUE(m->client(1).inRoom());
  EXPECT_EQ(m->world(0).prefs().GetInt("Money"), 120);
}

TEST(MatchEndTest, EachModePaysItsCoinsAndPracticeNeitherPaysNorCountsAnAdvert) {
  // State 0 appears here with 50, 200 and 0 coins, so the pay depends on the room mode, while the
  // state picks the animation trigger.
  struct Case {
    int roomMode;
    int state;
    int coins;
    int adTime;
  } cases[] = {{0, 0, 50, 1}, {1, 1, 120, 1}, {2, 0, 200, 1}, {3, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("room mode " + std::to_string(c.roomMode));
    auto m = Playing(1, c.roomMode);
    m->world(0).prefs().SetInt("Money", 7);  // what the wallet already holds
    Finish(*m, 0, c.state);
    Finish(*m, 0, c.state);  // a second finish on the same client is ignored
    m->Run(0.2);
    PlayerManager* d = m->director(0);
    EXPECT_TRUE(d->finishGame);
    EXPECT_TRUE(d->cinematicCameraAnimator->GetTrigger("win" + std::to_string(c.state)));
    EXPECT_TRUE(Active(m->world(0), "Canvas/Win"));
    // Starting from 7 tells adding apart from overwriting: mode 0 must leave 7 + 50 = 57, and the
    // repeated finish must not make it 107.
    EXPECT_EQ(m->world(0).prefs().GetInt("Money"), 7 + c.coins);
    EXPECT_EQ(m->world(0).prefs().GetInt("AdTime"), c.adTime);
    // GetInt cannot tell a missing key from a stored 0. Where no advert is due the key has to be
    // absent; for the other modes the right half is false and the check passes.
    EXPECT_FALSE(m->world(0).prefs().HasKey("AdTime") && c.adTime == 0);
    // The repeat ends on the client that made it, so the host gets no second win to log, unlike in
    // the test where two guests finish.
    EXPECT_EQ(m->log(0).Count("this win changes nothing"), 0u);
  }
}

TEST(MatchEndTest, DeathsAfterTheWinStartNoDayAndLoseNothing) {
  MapOptions o;
  // With a single day, the deaths below end the last day, which would lose the match had it not
  // been won first.
  o.maxDay = 1;
  Match m(2, o);
  m.Host(3);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  Finish(m, 0, 0);
  m.Run(0.5);
  m.KillAll({0, 1});  // the last day's end, after the win
  m.Run(3);
  for (int i = 0; i < 2; ++i) {
    // The day's end is still announced to both clients; after a win it just has no further effect.
    EXPECT_EQ(m.log(i).Count("day ended"), 1u) << i;
    EXPECT_FALSE(Active(m.world(i), "Canvas/Lose")) << i;
    EXPECT_EQ(m.world(i).prefs().GetInt("AdTime"), 0) << i;  // practice: the win counts none
  }
  EXPECT_EQ(m.log(0).Count("Crateplayer Corontina"), 1u);
  // 0.5 s, the few steps inside KillAll and 3 s make three whole seconds since the win: 15 - 3 =
  // 12. The deaths neither restarted the countdown nor stopped it.
  EXPECT_EQ(m.director(1)->countDownWinText->text, Countdown(12));
}

// ---- the countdown

TEST(MatchEndTest, TheCountdownTextPicksItsScreenByState) {
  Match m(1);
  m.Host(3);
  m.Start();
  ASSERT_TRUE(m.UntilDayStarts(1, 2));
  PlayerManager* d = m.director(0);
  // The rows run in order on one director, so the expected texts include what earlier rows left:
  // {4, 0} writes the lose text and keeps the win text at 9. States 2 and -1 write neither. These
  // are not FinishGame's states, where 0 is a win too.
  struct Case {
    int time, state;
    const char* win;
    const char* lose;
  } cases[] = {
      {9, 2, "", ""},
      {9, -1, "", ""},
      {9, 1, "Lobiye dönmeye: 9 saniye kaldı", ""},
      {4, 0, "Lobiye dönmeye: 9 saniye kaldı", "Lobiye dönmeye: 4 saniye kaldı"},
      {3, 2, "Lobiye dönmeye: 9 saniye kaldı", "Lobiye dönmeye: 4 saniye kaldı"},
  };
  World::Scope scope(&m.world(0));
  for (const Case& c : cases) {
    d->UpdateCountdownText(c.time, c.state);
    EXPECT_EQ(d->countDownWinText->text, c.win) << c.time << " " << c.state;
    EXPECT_EQ(d->countDownLoseText->text, c.lose) << c.time << " " << c.state;
  }
}

TEST(MatchEndTest, WhenTheHostLeavesDuringTheCountdownTheNewHostFinishesIt) {
  auto m = Playing(3, 0);
  Finish(*m, 2, 0);
  m->Run(5.5);
  // 5.5 s after the win: 15 - 5 = 10.
  ASSERT_EQ(m->director(2)->countDownWinText->text, Countdown(10));
  {
    World::Scope scope(&m->world(0));
    m->director(0)->ExitGame();
  }
  ASSERT_TRUE(m->net().StepUntil([&] { return m->client(1).isMasterClient(); }, 1));
  m->Run(0.2);
  // Still 10 after the change of host: the count is taken over where it stood, neither restarted
  // at 15 nor moved on by the handover.
  EXPECT_EQ(m->director(2)->countDownWinText->text, Countdown(10));
  m->Run(1);
  EXPECT_EQ(m->director(2)->countDownWinText->text, Countdown(9));
  ASSERT_TRUE(m->net().StepUntil([&] { return AllOnTheMenu(*m, {1, 2}); }, 10));
  EXPECT_TRUE(m->client(2).inRoom());
  // Paid once each, the leaver included (it won before it left).
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m->world(i).prefs().GetInt("Money"), 50) << i;
}

TEST(MatchEndTest, APlayerJoiningDuringTheCountdownSeesTheResultAndComesAlong) {
  Match m(2);
  m.Host(0);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(0, true));
  Finish(m, 0, 1);
  m.Run(3.1);
  m.Join(1);
  ASSERT_TRUE(m.net().StepUntil([&] { return m.director(1) != nullptr; }, 2));
  m.Run(1);
  EXPECT_TRUE(Active(m.world(1), "Canvas/Win"));  // the buffered win replays
  // The 3.1 s before joining, the scene load and one more second make four whole seconds: 15 - 4 =
  // 11. The newcomer reads the running count, not one of its own.
  EXPECT_EQ(m.director(1)->countDownWinText->text, Countdown(11));
  // Day 1's characters were created before this client joined, so it sees the result without
  // having a body.
  EXPECT_EQ(m.OwnCharacter(1), nullptr);
  ASSERT_TRUE(m.net().StepUntil([&] { return AllOnTheMenu(m, {0, 1}); }, 12));
}

// ---- leaving

TEST(MatchEndTest, LeavingEarlyTakesOnePlayerAloneToTheMenuOnce) {
  auto m = Playing(2, 0);
  PlayerManager* guest = m->director(1);
  {
    World::Scope scope(&m->world(1));
    guest->ExitGame();
    // The second call must change nothing: the advert count below stays at 1 and there is one trip
    // to the menu.
    guest->ExitGame();
  }
  EXPECT_TRUE(Active(m->world(1), "Canvas/Loading"));
  EXPECT_EQ(m->world(1).prefs().GetInt("AdTime"), 1);
  EXPECT_FALSE(m->client(1).inRoom());
  EXPECT_TRUE(m->client(1).localPlayerProperties().empty());
  // A lost connection on the way back starts no second way back.
  m->client(1).Disconnect();
  // The way back takes about 2 s. After 1.5 s the map is still active, and 0.6 s later, at 2.1 s,
  // the menu is.
  m->Run(1.5);
  EXPECT_EQ(m->world(1).scenes().activeSceneIndex(), kMapScene);
  m->Run(0.6);
  EXPECT_EQ(m->world(1).scenes().activeSceneIndex(), kMenu);
  EXPECT_EQ(m->world(1).prefs().GetInt("AdTime"), 1);
  // The others play on.
  EXPECT_EQ(m->world(0).scenes().activeSceneIndex(), kMapScene);
  EXPECT_EQ(m->client(0).players().size(), 1u);
  EXPECT_EQ(m->world(0).prefs().GetInt("AdTime"), 0);
  EXPECT_EQ(session::ReadRoomProperty<bool>(m->client(0), session::keys::GameStarted), true);
}

TEST(MatchEndTest, LeavingEarlyReleasesTheHeldItemForEverybodyBeforeLeavingTheRoom) {
  // Set up by hand because Match offers no way to put an extra object into its map.
  sim::TempContent content;
  content.Write("scenes.json", R"({"scenes": [
      {"name": "Lobby", "file": "scenes/Lobby.json"},
      {"name": "Menu", "file": "scenes/Menu.json"},
      {"name": "Map", "file": "scenes/Map.json"}]})");
  content.Write("scenes/Lobby.json", R"({"objects": [{"name": "Lobby"}]})");
  content.Write("scenes/Menu.json", R"({"objects": [{"name": "Menu"}]})");
  auto map = nlohmann::json::parse(MapScene({}));
  // View id 40 keeps clear of the ids MapScene gives out with one judge (1 to 4), so the release
  // RPC finds the item and nothing else.
  map["objects"].push_back(
      {{"name", "Cutter"},
       {"id", "cutter"},
       {"components",
        {{{"type", "NetView"}, {"fields", {{"viewId", 40}}}},
         {{"type", "MatchEndItem"}, {"fields", {{"PV", {{"ref", "cutter"}}}}}}}}});
  content.Write("scenes/Map.json", map.dump());
  content.Write("templates/Player.json", GameTemplate("Player"));
  content.Write("templates/Enemy.json", GameTemplate("Enemy"));
  sim::SimNetwork net(2, content.path());
  net::RoomOptions o;
  o.customProperties = {{"map", Value(0)},
                        {"password", Value("")},
                        {"private", Value(false)},
                        {"GameStarted", Value(false)},
                        {"mode", Value(3)}};
  ASSERT_TRUE(net.CreateRoom(0, "r", o));
  ASSERT_TRUE(net.Join(1, "r"));
  net.client(0).LoadLevel(kMapScene);
  auto director = [&](int i) { return net.world(i).FindObjectOfType<PlayerManager>(); };
  // The opening delays day 1's characters by about 11 s, hence the 15 s limit. Both directors need
  // their controller before the hand can be filled.
  ASSERT_TRUE(net.StepUntil(
      [&] {
        for (int i = 0; i < 2; ++i)
          if (!director(i) || !director(i)->CurrentPlayerController) return false;
        return true;
      },
      15));
  net.Step(5);
  Object* cutter = net.world(1).Find("Cutter");
  director(1)->CurrentPlayerController->handInteract->OnHandItem = cutter;
  {
    World::Scope scope(&net.world(1));
    director(1)->ExitGame();
  }
  net.Step(5);
  EXPECT_FALSE(net.client(1).inRoom());
  // Read on the host, the client that stays. A release sent after leaving the room would not
  // arrive, giving 0 here and the log entry checked next.
  EXPECT_EQ(net.world(0).Find("Cutter")->GetComponent<MatchEndItem>()->released, 1);
  EXPECT_FALSE(net.world(1).log().Contains("needs a room; not sent"));
}

TEST(MatchEndTest, ReturnMenuTakesTheHostsRoomAlongWithoutLeavingIt) {
  auto m = Playing(2, 3);
  {
    World::Scope scope(&m->world(0));
    m->director(0)->ReturnMenu();
  }
  EXPECT_TRUE(Active(m->world(0), "Canvas/Loading"));
  ASSERT_TRUE(m->net().StepUntil([&] { return AllOnTheMenu(*m, {0, 1}); }, 2));
  // Unlike ExitGame, this keeps the room together: both clients change scene and both are still
  // members.
  EXPECT_TRUE(m->client(0).inRoom());
  EXPECT_TRUE(m->client(1).inRoom());
  EXPECT_EQ(m->world(0).prefs().GetInt("AdTime"), 0);
}

}  // namespace
}  // namespace hollow::test

namespace hollow::test {
namespace {

// One offline player in the game's own House, in practice mode (no monster), dying
// each day until the fifth ends: the lose screen, the countdown and the menu.
TEST(HouseMatchEndTest, FiveDaysOfDeathsLoseTheMatchAndTheCountdownTakesThePlayerToTheMenu) {
  World world{WorldOptions{"house", "", ""}};
  World::Scope scope(&world);
  ASSERT_TRUE(sim::StartPractice(world, "House"));
  const int house = world.scenes().IndexOf("House");
  world.Step(0);
  // Tests the condition before each 0.05 s step and once more after the last, so something already
  // true costs no time and something met by the final step still counts.
  auto until = [&](const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds; t += 0.05) {
      if (done()) return true;
      world.Step(0.05f);
    }
    return done();
  };
  // Gives nullptr for every "not yet": no director, no controller, no body, or a dead one. It
  // looks the body up anew on each call because a new day brings a new character.
  auto living = [&]() -> PlayerVisual* {
    PlayerManager* d = PlayerManager::instance;
    PlayerController* pc = d ? d->CurrentPlayerController.get() : nullptr;
    PlayerVisual* body = pc ? pc->GetComponent<PlayerVisual>() : nullptr;
    return body && !body->dead() ? body : nullptr;
  };
  // The pause menu offers leaving the match alone.
  ASSERT_TRUE(until([&] { return PlayerManager::instance != nullptr; }, 1));
  const Button* leave = nullptr;
  // Includes inactive objects, since the button sits in a menu that need not be open.
  for (const Button* b : world.FindObjectsOfType<Button>(true))
    if (b->object()->name() == "LeaveButton") leave = b;
  ASSERT_TRUE(leave);
  ASSERT_EQ(leave->onClick.persistentCalls().size(), 1u);
  const PersistentCall& call = leave->onClick.persistentCalls()[0];
  EXPECT_EQ(call.target.get(), PlayerManager::instance->object());
  EXPECT_EQ(call.operation->name, "ExitGame");

  for (int day = 1; day <= 5; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    ASSERT_TRUE(until([&] { return living() != nullptr; }, 15));
    EXPECT_EQ(PlayerManager::instance->currentDay, day);
    EXPECT_EQ(world.FindWithTag("Enemy"), nullptr);
    EXPECT_FALSE(world.Find("Canvas/LoseUI"));
    living()->DeadCall(0);
    // The log keeps earlier days, so day 3 waits for the third entry, not just for one.
    ASSERT_TRUE(
        until([&] { return world.log().Count("day ended") >= static_cast<size_t>(day); }, 5));
  }
  ASSERT_TRUE(until([&] { return world.Find("Canvas/LoseUI") != nullptr; }, 1));
  PlayerManager* d = PlayerManager::instance;
  EXPECT_FALSE(world.Find("Canvas/WinUI"));
  EXPECT_TRUE(d->cinematicCameraAnimator->GetTrigger("dead"));
  // A loss counts an advert even in practice, where a win counts none.
  EXPECT_EQ(world.prefs().GetInt("AdTime"), 1);
  EXPECT_EQ(world.prefs().GetInt("Money"), 0);
  // Belongs to the House scene, so it is last read before the wait for the menu.
  Text* countdown = world.Find("Canvas/LoseUI/Countdown")->GetComponent<Text>();
  EXPECT_EQ(countdown->text, Countdown(15));
  ASSERT_TRUE(until([&] { return countdown->text == Countdown(1); }, 15));
  EXPECT_EQ(world.scenes().activeSceneIndex(), house);
  ASSERT_TRUE(until([&] { return world.scenes().activeSceneIndex() == kMenu; }, 1.5));
  EXPECT_TRUE(net::NetClient::Of(world).inRoom())
      << "back in the room's view, ready for the next match";
  // One creation for each of the five days; the lost match started no sixth.
  EXPECT_EQ(world.log().Count("Crateplayer Corontina"), 5u);
}

}  // namespace
}  // namespace hollow::test
