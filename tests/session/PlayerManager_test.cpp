/*
 * Plays matches on simulated clients and checks how the director, the judge and the room's
 * properties carry them from day to day. Most tests build a Match, host a room, load the map and
 * step simulated time until a property, a log line or an active screen shows the state they need.
 * They then kill players or cut links and read the outcome on several clients, since the host's
 * calls have to reach the guests too. The host moves "GameStarted" between false and true around
 * each day, so a wait for true has to come after the previous day's value is gone. The spectator
 * camera tests use one bare world without a network.
 */
#include <gtest/gtest.h>

#include "interaction/Hideable.h"
#include "monster/StupidAI.h"
#include "platform/net/TransformView.h"
#include "player/PlayerController.h"
#include "session/MatchFixture.h"
#include "sim/CuttableLinks.h"
#include "ui/LinkLossPanel.h"
#include "ui/UIevent.h"

namespace hollow::test {
namespace {

using session::MODE;

// A path that matches nothing reads the same as an inactive object, so a negative check means
// something only while the path fits the scene that MapScene builds.
bool Active(World& w, const char* path) {
  return w.Find(path) != nullptr;  // Find sees active objects only
}

// ---- the day routine

TEST(DayRoutineTest, EachDayPlaysItsCinematicThenCreatesTheCharactersOnTime) {
  Match m(1);
  // Room mode 3 is practice, where no monster comes, so the test's own KillAll is what ends a day
  // here.
  m.Host(3);
  m.Start();
  struct Day {
    int day;
    const char* trigger;
    double characters;  // seconds from the routine's start
  } days[] = {{1, "opening", 11}, {2, "day1", 6}, {3, "day2", 6}};
  for (const auto& d : days) {
    // Day 1 follows from loading the map; a later day needs the one player dead first, so that the
    // judge finds nobody alive.
    if (d.day > 1) m.KillAll({0});
    ASSERT_TRUE(m.UntilDayStarts(d.day)) << d.day;
    // The times below count from the first step on which the host's director shows the day, which
    // is why they leave a tenth of a second on either side.
    const double start = m.time();
    PlayerManager* pm = m.director(0);
    Animator* cinematic = pm->cinematicCameraAnimator.get();
    ASSERT_TRUE(cinematic);
    // The end of the previous day's cinematic left "idle" set; without the reset the check that it
    // is still unset before the characters come would fail from day 2 on.
    cinematic->ResetTrigger("idle");

    // The two readings at 0.9 and 1.1 seconds pin the start of the cinematic to one second into
    // the routine.
    m.UntilTime(start + 0.9);
    EXPECT_FALSE(cinematic->GetTrigger(d.trigger)) << d.day;
    m.UntilTime(start + 1.1);
    EXPECT_TRUE(cinematic->GetTrigger(d.trigger)) << d.day;
    EXPECT_EQ(pm->currentDay, d.day);

    // The same bracket for the characters: day 1 has none at 10.9 seconds and one at 11.1, days 2
    // and 3 none at 5.9 and one at 6.1.
    m.UntilTime(start + d.characters - 0.1);
    EXPECT_EQ(m.OwnCharacter(0), nullptr) << d.day;
    EXPECT_FALSE(cinematic->GetTrigger("idle"));
    m.UntilTime(start + d.characters + 0.1);
    Object* body = m.OwnCharacter(0);
    ASSERT_NE(body, nullptr) << d.day;
    EXPECT_TRUE(Near(body->transform()->position(), PlayerPoint(d.day, 0))) << d.day;
    EXPECT_TRUE(cinematic->GetTrigger("idle"));
    EXPECT_EQ(m.IsLive(0, 0), true);
    // "GameStarted" is a room property and may arrive some steps after the body, hence a wait of
    // up to a second instead of a direct read.
    ASSERT_TRUE(m.UntilGameStarted(0, true, 1)) << d.day;
    EXPECT_TRUE(Active(m.world(0), "Canvas/Playing"));
    EXPECT_FALSE(Active(m.world(0), "Canvas/Spectating"));
  }
  // The host's log tells the day's story in order.
  std::vector<std::string> story;
  // Keeps three kinds of log lines in their order; the last is matched by its prefix, so both its
  // True and its False form are taken.
  for (const auto& e : m.log(0).entries())
    if (e.text == "STOP CİNEMATİC" || e.text == "Crateplayer Corontina" ||
        e.text.rfind("GameStarted durumu: ", 0) == 0)
      story.push_back(e.text);
  // The cinematic line appears twice because the call is made once to start the cinematic and once
  // to end it; the characters and the open day must come after both.
  std::vector<std::string> day = {"STOP CİNEMATİC", "STOP CİNEMATİC", "Crateplayer Corontina",
                                  "GameStarted durumu: True"};
  ASSERT_GE(story.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(story.begin(), story.begin() + 4), day);
  EXPECT_EQ(m.log(0).Count("GameStarted durumu: False"), 2u);  // days 2 and 3 began
}

TEST(DayRoutineTest, DaysOneToFourGoOnAndTheEndOfDayFiveLosesTheMatch) {
  Match m(2);
  m.Host(3);
  m.Join(1);
  m.Start();
  for (int day = 1; day <= 5; ++day) {
    // The wait is on the guest, so a day counts as open once the host's write has reached the
    // other client.
    ASSERT_TRUE(m.UntilGameStarted(1, true)) << day;
    EXPECT_EQ(m.director(0)->currentDay, day);
    EXPECT_EQ(m.director(1)->currentDay, day);
    EXPECT_FALSE(Active(m.world(1), "Canvas/Lose")) << day;
    m.KillAll({0, 1});
    if (day < 5) {
      // UntilNextDay also waits for "GameStarted" to read false on the clients. Without that, the
      // wait for true at the top of the loop could be met by the value left from the day just
      // ended.
      ASSERT_TRUE(m.UntilNextDay(day + 1)) << day;
    }
  }
  ASSERT_TRUE(m.net().StepUntil([&] { return Active(m.world(1), "Canvas/Lose"); }));
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(Active(m.world(i), "Canvas/Lose")) << i;
    // The counter starts at 0, so 1 means that the loss ran once on this client.
    EXPECT_EQ(m.world(i).prefs().GetInt("AdTime"), 1) << i;
    EXPECT_TRUE(m.director(i)->cinematicCameraAnimator->GetTrigger("dead")) << i;
  }
  ASSERT_TRUE(m.UntilGameStarted(1, false));
  // The host counts down on every screen; no sixth day begins.
  ASSERT_TRUE(m.net().StepUntil(
      [&] { return m.director(1)->countDownLoseText->text == "Lobiye dönmeye: 15 saniye kaldı"; }));
  // Seven whole seconds pass after the text showed 15, which leaves 8; the extra half second keeps
  // the reading away from a tick.
  m.Run(7.5);
  EXPECT_EQ(m.director(0)->currentDay, 5);
  EXPECT_EQ(m.log(0).Count("Crateplayer Corontina"), 5u);
  EXPECT_EQ(m.director(1)->countDownLoseText->text, "Lobiye dönmeye: 8 saniye kaldı");
  // Then the room goes back to the menu.
  ASSERT_TRUE(m.net().StepUntil(
      [&] {
        // Index 1 is the menu in the fixture's scene list, after the lobby at 0 and before the map
        // at 2.
        return m.world(0).scenes().activeSceneIndex() == 1 &&
               m.world(1).scenes().activeSceneIndex() == 1;
      },
      10));
}

TEST(DayRoutineTest, AMonsterComesEachDayExceptInPractice) {
  for (int mode : {0, 1, 2, 3}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    const bool monster = mode != 3;
    Match m(2);
    m.Host(mode);
    m.Join(1);
    m.Start();
    // Two days are played because the announcement count has to grow with them: 1 after day 1 and
    // 2 after day 2, or 0 throughout in practice.
    for (int day = 1; day <= 2; ++day) {
      ASSERT_TRUE(m.UntilGameStarted(1, true));
      m.Run(0.2);
      for (int i = 0; i < 2; ++i) {
        // Counted on both clients: the host's announcement has to arrive at the guest as well, and
        // once for each day.
        EXPECT_EQ(m.log(i).Count("SETENEMYSTATS called with viewID: "),
                  monster ? static_cast<size_t>(day) : 0u)
            << i;
        auto enemies = m.world(i).FindGameObjectsWithTag("Enemy");
        if (!monster) {
          EXPECT_TRUE(enemies.empty());
          continue;
        }
        // The day's monster is announced by its view id and stands at the day's point.
        ASSERT_FALSE(enemies.empty());
        // The last object found is taken as the day's monster; its position check against the
        // day's own point would fail for one left from the day before.
        Object* newest = enemies.back();
        int32_t id = newest->GetComponent<net::NetView>()->viewId;
        EXPECT_TRUE(m.log(i).Contains("SETENEMYSTATS called with viewID: " + std::to_string(id)));
        EXPECT_TRUE(Near(newest->transform()->position(), MonsterPoint(day)));
      }
      if (day == 1) {
        m.KillAll({0, 1});
        ASSERT_TRUE(m.UntilNextDay(2));
      }
    }
    // Read on the guest, which shows that the room's mode also reaches a director that is not the
    // host's.
    EXPECT_EQ(m.director(1)->gamemod == MODE::PRACTİSE, !monster);
  }
}

TEST(DayRoutineTest, TheRoomModeSetsTheGameModeAndAnUnknownOneKeepsTheScenes) {
  struct Case {
    int roomMode;
    MODE expected;
  } cases[] = {{0, MODE::NORMAL},
               {1, MODE::HARD},
               {3, MODE::PRACTİSE},
               {9, MODE::EXPERT},
               {-2, MODE::EXPERT}};
  for (const auto& c : cases) {
    MapOptions o;
    // The scene starts from EXPERT, which none of the known room modes in the table expects. A
    // match with 0, 1 or 3 therefore proves that the room's value was applied, while 9 and -2 have
    // to leave EXPERT in place.
    o.gamemod = static_cast<int>(MODE::EXPERT);
    Match m(1, o);
    m.Host(c.roomMode);
    m.Start();
    ASSERT_TRUE(m.UntilDayStarts(1, 2));
    EXPECT_EQ(m.director(0)->gamemod, c.expected) << c.roomMode;
  }
}

TEST(DayRoutineTest, TheHostDropsCallsBufferedDuringAnEarlierMatch) {
  Match m(2);
  m.Host(3);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(0, true));  // day 1 buffered two cinematic calls
  {
    // The call comes from the test and not from a step of the world, so the scope makes client 0's
    // world the current one while it runs.
    World::Scope scope(&m.world(0));
    m.director(0)->ServerGameStarted(false);
  }
  ASSERT_TRUE(m.UntilGameStarted(0, false));
  m.client(0).LoadLevel(kMapScene);  // the next match in the same room
  // Long enough to pass the cinematic's start at one second and far short of its end, so the new
  // match has buffered one cinematic call when the guest joins.
  m.Run(1.5);
  ASSERT_EQ(m.director(0)->currentDay, 1);
  m.Join(1);
  ASSERT_TRUE(m.net().StepUntil([&] { return m.director(1) != nullptr; }));
  m.Run(0.5);
  // Had the first match's two calls stayed in the buffer, the joiner would have replayed three.
  EXPECT_EQ(m.log(1).Count("STOP CİNEMATİC"), 1u);  // only the new match's day 1
}

// ---- who gets which character, and when

TEST(SpawnTest, TwoPlayersSpawnAtTheirListPositions) {
  Match m(2);
  m.Host(3);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.Run(0.2);
  for (int i = 0; i < 2; ++i) {
    Object* own = m.OwnCharacter(i);
    ASSERT_NE(own, nullptr) << i;
    // The list index picks the spawn point: the host at index 0 stands at (0, 0, 100), the guest
    // at index 1 at (10, 0, 100).
    EXPECT_TRUE(Near(own->transform()->position(), PlayerPoint(1, i))) << i;
    EXPECT_EQ(m.Characters(i).size(), 2u) << i;
    EXPECT_EQ(m.director(i)->GetPlayerIndex(), i);
  }
  EXPECT_EQ(m.director(0)->player.get(), m.OwnCharacter(0));
  // Each client looks through its own camera and reads the other's name tag.
  for (int i = 0; i < 2; ++i) {
    Object* own = m.OwnCharacter(i);
    // Exactly two characters are in the scene, as checked above, so whichever is not the own one
    // is the other player's.
    Object* other = m.Characters(i)[0] == own ? m.Characters(i)[1] : m.Characters(i)[0];
    Transform* ownCamera = own->transform()->Find("Camera");
    EXPECT_TRUE(ownCamera->object()->GetComponent<Camera>()->enabled()) << i;
    EXPECT_FALSE(other->transform()->Find("Camera")->object()->GetComponent<Camera>()->enabled());
    EXPECT_FALSE(own->transform()->Find("NameTag")->object()->activeSelf()) << i;
    auto* tag = other->transform()->Find("NameTag")->object()->GetComponent<FloatingText>();
    EXPECT_EQ(tag->texts->text, "player" + std::to_string(1 - i)) << i;
    // The tag over the other character has to turn to the camera of this client's own body, not to
    // the disabled one on the body it belongs to.
    EXPECT_EQ(tag->maincam.get(), ownCamera) << i;
    EXPECT_EQ(m.director(i)->CurrentPlayerController.get(), own->GetComponent<PlayerController>())
        << i;
  }
}

TEST(SpawnTest, ALateJoinerSpectatesUntilTheNextDaysCharacters) {
  Match m(2);
  m.Host(3);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(0, true));
  m.Join(1);
  // The joiner's map loads some steps after Join, so the director may still be null when the wait
  // begins.
  ASSERT_TRUE(m.net().StepUntil([&] {
    PlayerManager* d = m.director(1);
    return d && d->isWatching;
  }));
  m.Run(0.2);
  PlayerManager* late = m.director(1);
  EXPECT_TRUE(Active(m.world(1), "Canvas/Spectating"));
  EXPECT_FALSE(Active(m.world(1), "Canvas/Playing"));
  EXPECT_EQ(m.IsLive(0, 1), false);  // the host sees it as not alive
  EXPECT_EQ(m.OwnCharacter(1), nullptr);
  // "UpdateCurrentDay" went by; the replayed start of the day's cinematic names the day.
  EXPECT_EQ(m.log(1).Count("STOP CİNEMATİC"), 2u);
  EXPECT_EQ(late->currentDay, 1);

  m.KillAll({0});  // the host was the only one alive
  ASSERT_TRUE(m.UntilNextDay(2));
  // Passes the cinematic's start at one second. Spectating has to be over by then, although the
  // characters of day 2 are due only at six seconds.
  m.Run(1.1);
  EXPECT_FALSE(late->isWatching);
  EXPECT_FALSE(Active(m.world(1), "Canvas/Spectating"));
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.Run(0.2);
  Object* own = m.OwnCharacter(1);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(Near(own->transform()->position(), PlayerPoint(2, 1)));
  EXPECT_EQ(late->currentDay, 2);
  EXPECT_EQ(m.IsLive(0, 1), true);
  EXPECT_TRUE(Active(m.world(1), "Canvas/Playing"));
}

TEST(SpawnTest, AJoinerDuringACinematicLearnsTheDayFromItsReplay) {
  Match m(2);
  m.Host(3);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(0, true));
  m.KillAll({0});
  ASSERT_TRUE(m.UntilDayStarts(2));
  // Joining here falls between the buffered start of day 2's cinematic and its end, so the guest
  // replays the first and receives the second live.
  m.Run(1.5);  // day 2's cinematic plays, "GameStarted" is false
  m.Join(1);
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.Run(0.2);
  PlayerManager* joiner = m.director(1);
  EXPECT_EQ(joiner->currentDay, 2);
  EXPECT_EQ(m.log(1).Count("STOP CİNEMATİC"), 4u);  // days 1 and 2, buffered, plus day 2's end
  // The trigger's number is the day less one, so day 2 gives "day1". A joiner that still held the
  // scene's day 0 would have asked for "day-1".
  EXPECT_TRUE(joiner->cinematicCameraAnimator->GetTrigger("day1"));
  EXPECT_FALSE(joiner->cinematicCameraAnimator->GetTrigger("day-1"));
  // It spawns with the host at day 2's points, at its own list position.
  Object* own = m.OwnCharacter(1);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(Near(own->transform()->position(), PlayerPoint(2, 1)));
  EXPECT_FALSE(m.log(1).Contains("no spawn entry for this day"));
  EXPECT_TRUE(Near(m.OwnCharacter(0)->transform()->position(), PlayerPoint(2, 0)));
}

TEST(SpawnTest, SpawnDataTooShortForTheDayOrThePlayersIsBroughtIntoRange) {
  MapOptions o;
  o.days = 2;
  // One point for two players and two entries for three days: the guest's index 1 and day 3 both
  // fall outside the data.
  o.points = 1;
  Match m(2, o);
  m.Host(3);
  m.Join(1);
  m.Start();
  struct Day {
    int day;
    int entry;  // the spawn entry used, from 1
  } days[] = {{1, 1}, {2, 2}, {3, 2}};
  for (const auto& d : days) {
    if (d.day > 1) {
      m.KillAll({0, 1});
      ASSERT_TRUE(m.UntilNextDay(d.day));
    }
    ASSERT_TRUE(m.UntilGameStarted(1, true));
    m.Run(0.2);
    for (int i = 0; i < 2; ++i) {
      Object* own = m.OwnCharacter(i);
      ASSERT_NE(own, nullptr) << d.day << " " << i;
      EXPECT_TRUE(Near(own->transform()->position(), PlayerPoint(d.entry, 0))) << d.day;
    }
  }
  EXPECT_TRUE(m.log(1).Contains("more players than spawn points; using point 0"));
  // The message counts entries from 0: day 3 asks for index 2 and gets index 1, the second entry,
  // which is why the table expects entry 2 for it.
  EXPECT_TRUE(m.log(0).Contains("no spawn entry for this day; using entry 1"));
}

// ---- the end of a day

TEST(NewDayTest, RepeatedDayEndsStartOneDayAndLoseOnce) {
  MapOptions o;
  // With two days the same match can show both cases, a repeated end that leads to a new day and a
  // repeated end of the last day.
  o.maxDay = 2;
  Match m(2, o);
  m.Host(3);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  // Two deaths play out one after the other: two checks find nobody alive.
  m.KillAll({0, 1});
  m.Run(1);
  // Day 2's characters are still seconds away and "isLive" still reads false for both players, so
  // this second round of deaths again finds nobody alive.
  m.DeathPlayedOut();
  m.Run(0.2);
  EXPECT_EQ(m.log(1).Count("day ended"), 2u);
  // Both ends are logged, but the host acts on the first alone; a second one acted upon would have
  // moved the match past day 2.
  EXPECT_EQ(m.log(0).Count("this DayEnd changes nothing more"), 1u);
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.Run(0.2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(m.director(i)->currentDay, 2) << i;
    EXPECT_EQ(m.Characters(i, true).size(), 1u) << i;
  }
  m.KillAll({0, 1});
  ASSERT_TRUE(m.net().StepUntil([&] { return Active(m.world(1), "Canvas/Lose"); }));
  m.Run(1);
  m.DeathPlayedOut();
  m.Run(1.5);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(m.world(i).prefs().GetInt("AdTime"), 1) << i;
  // About 2.5 seconds have gone by since the loss screen, so two ticks are off the 15 and the
  // repeated end has not set the countdown back.
  EXPECT_EQ(m.director(1)->countDownLoseText->text, "Lobiye dönmeye: 13 saniye kaldı");
}

TEST(NewDayTest, CorpsesGoAndFreeHidingPlacesStayAsTheyAre) {
  Match m(2);
  m.Host(3);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  // These references read as false once their object is destroyed, which lets the test ask after
  // the corpses later; plain pointers would dangle.
  std::vector<ObjectRef> corpses;
  for (int i = 0; i < 2; ++i) {
    Object* corpse = m.world(i).CreateObject("Corpse");
    m.director(i)->AddCorps(corpse);
    corpses.emplace_back(corpse);
    // Nobody hides in the bed, and it is switched off by hand so that a new day which reset free
    // places as well would show.
    m.world(i).FindObjectOfType<Hideable>()->setCanInteract(false);
  }
  m.KillAll({0, 1});
  m.Run(0.2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(corpses[i]) << i;
    EXPECT_TRUE(m.director(i)->PlayerCorps.empty());
    Hideable* bed = m.world(i).FindObjectOfType<Hideable>();
    EXPECT_FALSE(bed->hiding());
    EXPECT_FALSE(bed->CanInteract());  // a free place is left as it was
  }
}

// ---- the tab list

TEST(TabListTest, OneRowPerPlayerWithTheHostMarkedAsOwner) {
  Match m(3);
  m.Host(3);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.net().StepUntil([&] { return m.director(1) != nullptr; }));
  m.Run(0.2);
  const std::vector<std::string> two = {"<color=red>[OWNER] </color>player0",
                                        "<color=green>[PLAYER] </color>player1"};
  EXPECT_EQ(m.TabRows(0), two);
  EXPECT_EQ(m.TabRows(1), two);

  m.Join(2);
  m.Run(0.5);
  EXPECT_EQ(m.TabRows(0).size(), 3u);
  EXPECT_EQ(m.TabRows(0).back(), "<color=green>[PLAYER] </color>player2");

  ASSERT_TRUE(m.client(1).LeaveRoom());
  m.Run(0.5);
  // The remaining rows keep their order and the owner mark stays with the host when a player in
  // the middle of the list leaves.
  EXPECT_EQ(m.TabRows(0), (std::vector<std::string>{"<color=red>[OWNER] </color>player0",
                                                    "<color=green>[PLAYER] </color>player2"}));
  EXPECT_EQ(m.TabRows(2), m.TabRows(0));
}

TEST(TabListTest, AMapWithoutTabListWarns) {
  MapOptions o;
  o.tabList = false;
  Match m(1, o);
  m.Host(3);
  m.Start();
  ASSERT_TRUE(m.UntilDayStarts(1, 2));
  EXPECT_EQ(m.log(0).Count("tabList nesnesi yok!"), 1u);
}

// ---- spectator cameras

class SpectatorCamTest : public ::testing::Test {
 protected:
  // A single world with no room and no other clients: the tests call the director directly and no
  // message has to arrive first.
  World world{WorldOptions{"w", "", ""}};
  PlayerManager* pm = nullptr;
  struct Body {
    Camera* cam;
    Object* head;
  };
  // Plain pointers into objects that the world owns; after a test destroys a character its entry
  // here must not be used any more.
  std::vector<Body> bodies;

  void SetUp() override {
    World::Scope scope(&world);
    pm = world.CreateObject("Director")->AddComponent<PlayerManager>();
    for (int i = 0; i < 2; ++i) {
      Object* o = world.CreateObject("Character" + std::to_string(i));
      Camera* cam = o->AddComponent<Camera>();
      // Camera and TransformView start switched off, so finding them on later shows that the
      // director chose this body.
      cam->setEnabled(false);
      o->AddComponent<net::TransformView>()->setEnabled(false);
      Object* head = world.CreateObject("Head", o->transform());
      // The head is handed over as the part whose layer changes with its camera: 13 while it is
      // watched, 0 otherwise.
      pm->AddCamera(cam, {ObjectRef(head)});
      bodies.push_back({cam, head});
    }
  }
  void DeathPlayedOut() {
    World::Scope scope(&world);
    Actions::onDeathAction.Invoke();
  }
  bool Watched(int i) {
    return bodies[i].cam->enabled() && bodies[i].head->layer() == 13 &&
           bodies[i].cam->object()->GetComponent<net::TransformView>()->enabled();
  }
  // Says nothing about the TransformView, so a test that cares whether it was switched off again
  // has to check it separately.
  bool Idle(int i) { return !bodies[i].cam->enabled() && bodies[i].head->layer() == 0; }
};

TEST_F(SpectatorCamTest, WatchingStepsThroughTheCamerasOnEachDeathAndWraps) {
  DeathPlayedOut();  // not watching: nothing moves
  EXPECT_TRUE(Idle(0) && Idle(1));
  // The death before this call did not move the index, so watching begins with camera 0.
  pm->WatchSpectatorCam();
  EXPECT_TRUE(pm->isWatching);
  EXPECT_TRUE(bodies[0].cam->enabled());
  EXPECT_EQ(bodies[0].head->layer(), 13);
  DeathPlayedOut();
  EXPECT_TRUE(Idle(0));
  EXPECT_TRUE(Watched(1));
  // With two cameras the step after index 1 goes back to 0.
  DeathPlayedOut();
  EXPECT_TRUE(Watched(0));
  EXPECT_TRUE(Idle(1));
  EXPECT_FALSE(bodies[1].cam->object()->GetComponent<net::TransformView>()->enabled());
}

TEST_F(SpectatorCamTest, ClosingSwitchesEveryCameraOffAndDropsTheGoneOnes) {
  pm->WatchSpectatorCam();
  world.Destroy(bodies[1].cam->object());
  // The step lets the destruction finish, so that closing the cameras meets an entry whose camera
  // is gone and drops it, leaving one of two.
  world.Step(0.02f);
  pm->CloseAllSpectatorCam();
  ASSERT_EQ(pm->spectatorCam.size(), 1u);
  EXPECT_TRUE(Idle(0));
  // With the watched player's entry gone the step wraps to what is left.
  pm->RemoveCamera(bodies[0].cam);
  EXPECT_TRUE(pm->spectatorCam.empty());
  // Stepping through an empty list must neither read an entry nor leave the index pointing past
  // the end; it stays at 0.
  pm->ChangeSpectatorCam();
  EXPECT_EQ(pm->currentcamıd, 0);
}

TEST_F(SpectatorCamTest, ACameraWithoutExceptionPartsSwitchesNoLayers) {
  Object* o = world.CreateObject("Bare");
  Camera* cam = o->AddComponent<Camera>();
  pm->AddCamera(cam, {});
  EXPECT_TRUE(pm->spectatorCam.back().layerExaptions.empty());
  // The bare camera was added third and has index 2, so the step has to start from 1 to land on
  // it.
  pm->currentcamıd = 1;
  pm->ChangeSpectatorCam();
  EXPECT_EQ(pm->currentcamıd, 2);
  EXPECT_TRUE(cam->enabled());
  EXPECT_EQ(o->layer(), 0);
}

// ---- host authority and leaving

TEST(HostAuthorityTest, HostCallsForgedByAGuestAreDropped) {
  Match m(2);
  // Mode 0 brings a monster, so one genuine announcement exists for the forged "SetEnemyStats" to
  // be told apart from.
  m.Host(0);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.Run(0.2);
  // The arguments would leave visible traces if a call got through: day 9 instead of 1, a
  // countdown text, another cinematic line, a loss screen.
  struct Case {
    const char* object;
    const char* method;
    ValueList args;
  } cases[] = {
      {"PlayerManager", "UpdateCurrentDay", {Value(9)}},
      {"PlayerManager", "StopCinematic", {Value(true), Value(4)}},
      {"PlayerManager", "CreatePlayers", {}},
      {"PlayerManager", "LoseGameRPC", {}},
      {"PlayerManager", "UpdateCountdownText", {Value(5), Value(0)}},
      {"GameManager", "DayEnd", {}},
      {"EnemyManager", "SetEnemyStats", {Value(500)}},
  };
  for (const auto& c : cases) {
    auto* view = m.world(1).Find(c.object)->GetComponent<net::NetView>();
    // Sent to all and buffered, the call also runs into the check on the sender's own client, not
    // just on the host.
    view->RPCWith(c.method, net::RpcTarget::AllBuffered, c.args);
    m.Run(0.2);
    std::string dropped = std::string("net: RPC \"") + c.method + "\" on " + c.object +
                          " from actor " + std::to_string(m.client(1).localActor()) +
                          " dropped: only the host may send it";
    EXPECT_TRUE(m.log(0).Contains(dropped)) << c.method;
    EXPECT_TRUE(m.log(1).Contains(dropped)) << c.method;  // the sender's own copy too
  }
  // What remains is the state of an ordinary day 1: two cinematic calls, one character for each
  // client and one monster announcement, with no loss and no day end.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(m.director(i)->currentDay, 1) << i;
    EXPECT_EQ(m.log(i).Count("STOP CİNEMATİC"), 2u) << i;
    EXPECT_EQ(m.Characters(i, true).size(), 1u) << i;
    EXPECT_FALSE(Active(m.world(i), "Canvas/Lose")) << i;
    EXPECT_EQ(m.world(i).prefs().GetInt("AdTime"), 0) << i;
    EXPECT_EQ(m.director(i)->countDownLoseText->text, "") << i;
    EXPECT_EQ(m.log(i).Count("day ended"), 0u) << i;
    EXPECT_EQ(m.log(i).Count("SETENEMYSTATS called"), 1u) << i;
  }
  EXPECT_EQ(session::ReadRoomProperty<bool>(m.client(0), session::keys::GameStarted), true);
}

// ---- a change of host

/// The host's game dies: its link goes without a word, and client 1 becomes the host.
void HostDies(Match& m, std::initializer_list<int> alsoGone = {}) {
  m.client(0).Disconnect();
  for (int i : alsoGone) m.client(i).Disconnect();
  // The next host is taken to be the client after those that left: client 1 with an empty list,
  // client 2 with {1}. The list therefore has to name the clients from 1 upwards without a gap.
  ASSERT_TRUE(m.net().StepUntil([&] { return m.client(alsoGone.size() + 1).isMasterClient(); }, 1));
}

/// Steps until client `i` plays day `day`: its character is in and "GameStarted" is true.
bool UntilDayOpens(Match& m, int i, int day, float seconds = 15) {
  return m.net().StepUntil(
      [&] {
        auto started = session::ReadRoomProperty<bool>(m.client(i), session::keys::GameStarted);
        // The three conditions belong together, since the day changes seconds before its
        // characters come. OwnCharacter gives null unless the client owns exactly one body, so a
        // doubled character would time out here too.
        return m.director(i)->currentDay == day && started && *started && m.OwnCharacter(i);
      },
      seconds);
}

TEST(HostChangeTest, TheNewHostGoesOnWithTheDayRoutineAtTheStepItHadReached) {
  struct Case {
    const char* when;
    double at;  // seconds into day 1's routine when the host dies
  } cases[] = {
      {"before day 1 was announced", 0.5},
      {"during day 1's cinematic", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    Match m(2);
    m.Host(1);
    m.Join(1);
    m.Start();
    ASSERT_TRUE(m.UntilDayStarts(1));
    const double start = m.time();
    m.UntilTime(start + c.at);
    HostDies(m);
    // The characters come when the old host's routine would have brought them.
    m.UntilTime(start + 10.8);
    EXPECT_EQ(m.OwnCharacter(1), nullptr);
    EXPECT_EQ(m.director(1)->currentDay, 1);
    // A host lost at 4 seconds leaves the deadline at 11.3. One lost at 0.5, before the
    // announcement, moves it to 11.8, as the half second already waited may be spent again. The
    // clock read is still client 0's, whose world steps on without its link.
    m.UntilTime(start + 11.3 + (c.at < 1 ? c.at : 0));
    Object* body = m.OwnCharacter(1);
    ASSERT_NE(body, nullptr);
    // With the old host out of the list the guest has moved up to index 0 and gets the first
    // point.
    EXPECT_TRUE(Near(body->transform()->position(), PlayerPoint(1, 0)));
    EXPECT_EQ(m.director(1)->currentDay, 1);
    EXPECT_EQ(m.IsLive(1, 1), true);
    EXPECT_EQ(session::ReadRoomProperty<bool>(m.client(1), session::keys::GameStarted), true);
    EXPECT_EQ(m.world(1).FindGameObjectsWithTag("Enemy").size(), 1u);
    // One creation call in all: taking over must not bring the day's characters twice.
    EXPECT_EQ(m.log(1).Count("Crateplayer Corontina"), 1u);
  }
}

TEST(HostChangeTest, ADayThatEndedBeforeTheHostDiedIsFollowedByTheNextOne) {
  Match m(2);
  m.Host(1);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.KillAll({0, 1});
  // Waits until the guest has seen the end of day 1, then takes the host away before day 2 opens;
  // the new host has to pick the match up from there.
  ASSERT_TRUE(m.UntilLog(1, "day ended"));
  HostDies(m);
  ASSERT_TRUE(UntilDayOpens(m, 1, 2));
  EXPECT_NE(m.OwnCharacter(1), nullptr);
  EXPECT_TRUE(Near(m.OwnCharacter(1)->transform()->position(), PlayerPoint(2, 0)));
  EXPECT_EQ(m.world(1).FindGameObjectsWithTag("Enemy").size(), 1u);
}

TEST(HostChangeTest, TheHostDyingAfterTheLastDayLeavesTheLossAndItsCountdownToTheNewHost) {
  MapOptions o;
  o.maxDay = 1;
  Match m(2, o);
  m.Host(1);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  // The old host dies before its own "DayEnd" came back to it: nothing of the loss left.
  m.SetLive(0, false);
  m.SetLive(1, false);
  m.net().Step(2);
  {
    World::Scope scope(&m.world(1));
    m.director(1)->NewDay();
  }
  HostDies(m);
  ASSERT_TRUE(m.net().StepUntil([&] { return Active(m.world(1), "Canvas/Lose"); }, 2));
  // Waiting for 14 and not 15 shows that the new host's countdown is running and was not merely
  // started.
  ASSERT_TRUE(m.net().StepUntil(
      [&] { return m.director(1)->countDownLoseText->text == "Lobiye dönmeye: 14 saniye kaldı"; },
      3));
  EXPECT_EQ(m.world(1).FindGameObjectsWithTag("Enemy").size(), 0u);
  EXPECT_EQ(m.director(1)->currentDay, 1);
}

TEST(HostChangeTest, TheJudgeEndsADayWhoseLastLivingPlayerWasTheHost) {
  Match m(2);
  m.Host(1);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.KillAll({1});
  m.Run(0.5);
  // The host is still alive at this point, so the guest's death alone must not end the day.
  EXPECT_EQ(m.log(1).Count("day ended"), 0u);
  HostDies(m);
  // No death is played out after the host leaves, so the judge has to look at who is alive because
  // of the departure itself.
  ASSERT_TRUE(m.UntilLog(1, "day ended", 1, 1));
  ASSERT_TRUE(UntilDayOpens(m, 1, 2));
  EXPECT_NE(m.OwnCharacter(1), nullptr);
}

TEST(HostChangeTest, ARunningDayGoesOnWithItsMonsterAndEndsByTheRules) {
  Match m(2);
  m.Host(1);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.Run(2);
  HostDies(m);
  m.Run(3);
  // Nothing begins again: the same day, the same monster, the guest still playing.
  EXPECT_EQ(m.director(1)->currentDay, 1);
  // The count stays at the announcement from the old host: the new one keeps the monster and does
  // not announce it again.
  EXPECT_EQ(m.log(1).Count("SETENEMYSTATS called"), 1u);
  EXPECT_EQ(m.world(1).FindGameObjectsWithTag("Enemy").size(), 1u);
  EXPECT_EQ(m.log(1).Count("day ended"), 0u);
  ASSERT_NE(m.OwnCharacter(1), nullptr);
  // The death is written out for client 1 alone, since KillAll would also fire the death action in
  // the world of the host that is gone.
  m.SetLive(1, false);
  m.client(1).Destroy(m.OwnCharacter(1));
  m.net().Step(2);
  {
    World::Scope scope(&m.world(1));
    Actions::onDeathAction.Invoke();
  }
  ASSERT_TRUE(UntilDayOpens(m, 1, 2));
  EXPECT_EQ(m.log(1).Count("SETENEMYSTATS called"), 2u);
  auto monsters = m.world(1).FindGameObjectsWithTag("Enemy");
  ASSERT_EQ(monsters.size(), 1u);
  // Its own view id, not the one of the monster it replaced, and its patrol points.
  EXPECT_FALSE(m.log(1).Contains("already used")) << "a view id given twice";
  // The scene gives the enemy manager two patrol points, m1 and m2, and a monster created by the
  // new host has to receive both.
  EXPECT_EQ(monsters.front()->GetComponent<StupidAI>()->points.size(), 2u);
}

TEST(HostChangeTest, ASpectatorLeftAsTheHostEndsTheRunningDayRatherThanStartingAnother) {
  Match m(2);
  m.Host(1);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(0, true));
  m.Join(1);  // joins during the day: it watches, knowing nothing of the day's count
  ASSERT_TRUE(m.net().StepUntil([&] { return m.director(1) && m.director(1)->isWatching; }, 2));
  m.Run(1);
  HostDies(m);
  ASSERT_TRUE(m.UntilLog(1, "day ended", 1, 1));
  // The old host created its characters before this client joined and that call is not replayed,
  // so the count is 0 until the new host opens the next day.
  EXPECT_EQ(m.log(1).Count("Crateplayer Corontina"), 0u);
  ASSERT_TRUE(m.net().StepUntil([&] { return m.OwnCharacter(1) != nullptr; }, 12));
  EXPECT_EQ(m.log(1).Count("Crateplayer Corontina"), 1u);
}

TEST(HostChangeTest, ClientsThatDieWithTheHostDoNotHoldTheRoomUp) {
  // The host's bots live in its game: they go with it, one after the other, and the
  // first of them is the host for a moment.
  Match m(3);
  m.Host(1);
  m.Join(1);
  m.Join(2);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(2, true));
  // The survivor is dead before the others leave, so once clients 0 and 1 are gone nobody in the
  // room is alive.
  m.KillAll({2});
  m.Run(0.5);
  HostDies(m, {1});
  ASSERT_TRUE(m.UntilLog(2, "day ended", 1, 1));
  ASSERT_TRUE(UntilDayOpens(m, 2, 2));
  EXPECT_EQ(m.client(2).players().size(), 1u);
  EXPECT_NE(m.OwnCharacter(2), nullptr);
}

TEST(DisconnectTest, ALostConnectionTakesTheClientToTheMenuOnce) {
  Match m(2);
  m.Host(3);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.net().StepUntil([&] { return m.director(1) != nullptr; }));
  m.client(1).Disconnect();
  ASSERT_TRUE(m.net().StepUntil([&] { return m.world(1).scenes().activeSceneIndex() == 1; }));
  EXPECT_EQ(m.world(0).scenes().activeSceneIndex(), kMapScene);
}

TEST(DisconnectTest, ALinkLostUnderTheLinkLossPanelKeepsTheMatchSceneBehindIt) {
  Match m(2);
  m.Host(3);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.net().StepUntil([&] { return m.director(1) != nullptr; }));
  LinkLossPanel* panel = nullptr;
  {
    World::Scope scope(&m.world(1));
    panel = m.world(1).CreateObject("LinkLoss")->AddComponent<LinkLossPanel>();
  }
  m.net().Step(2);
  // Both clients lose their link at the same moment, and only client 1 has a panel, so client 0
  // serves as the comparison.
  m.net().service().DisconnectAll(net::DisconnectCause::ServerShutdown, "going down");
  // Without a panel the old way holds: straight to the menu.
  ASSERT_TRUE(m.net().StepUntil([&] { return m.world(0).scenes().activeSceneIndex() == 1; }));
  // Gives client 1 the time to leave for the menu as well, if the panel did not hold it in the
  // match scene.
  m.net().Step(50);
  EXPECT_EQ(m.world(1).scenes().activeSceneIndex(), kMapScene);
  EXPECT_NE(panel->stage(), LinkLossPanel::Stage::Hidden);
  EXPECT_EQ(m.log(1).Count("link lost: Connection to the room service lost (The server shut down)"),
            1u);
}

TEST(DisconnectTest, ALinkThatComesBackRejoinsTheRoomAndStartsTheMatchSceneAfresh) {
  Match m(2);
  sim::CuttableLinks links(m.net().hub());
  // Has to be set before the client joins, so that its connection is one that can be cut later.
  m.client(1).SetTransportFactory([&] { return links.New(); });
  m.Host(3);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.net().StepUntil([&] { return m.director(1) != nullptr; }));
  {
    World::Scope scope(&m.world(1));
    m.world(1).CreateObject("LinkLoss")->AddComponent<LinkLossPanel>();
  }
  m.net().Step(2);
  // This reference reads as false once the old director is destroyed, which is how the test tells
  // a freshly loaded scene from one that was kept.
  Ref<PlayerManager> before(m.director(1));
  ASSERT_TRUE(links.Cut());
  ASSERT_TRUE(m.net().StepUntil([&] { return m.log(1).Count("link: rejoined the room r") == 1; }));
  ASSERT_TRUE(m.net().StepUntil([&] { return m.director(1) != nullptr; }));
  EXPECT_FALSE(before);
  EXPECT_EQ(m.world(1).scenes().activeSceneIndex(), kMapScene);
  ASSERT_NE(m.client(1).room(), nullptr);
  EXPECT_EQ(m.client(1).room()->name, "r");
  // The returning client must not be listed beside its old self, which would make three.
  EXPECT_EQ(m.client(0).players().size(), 2u);
}

}  // namespace
}  // namespace hollow::test
