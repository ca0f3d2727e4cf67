/*
 * Drives AdsManager against the local ad service, and CheckAd against the "AdTime" counter in the
 * world's prefs. The fixture wires the manager up while it is inactive, then activates it and
 * steps the world so that its first load can answer. From there the tests load and show adverts,
 * let game time pass and click the card's close button. Results are read from event counters, the
 * log and the prefs, where a reward is counted under "AD" plus the skin's name.
 */
#include "economy/AdsManager.h"

#include <gtest/gtest.h>

#include "economy/CheckAd.h"
#include "economy/EconomyFixture.h"
#include "platform/ads/LocalAdService.h"

namespace hollow {
namespace {

using test::Frames;
using test::Inactive;

// The listener holds a pointer to this Counter, so it must stay in place for as long as the event
// can be raised.
struct Counter {
  int count = 0;
  void Hook(SceneEvent& e) {
    e.AddListener([this] { ++count; });
  }
};

class AdsManagerTest : public ::testing::Test {
 protected:
  // The identifiers and listeners must be set before activation, because Start already requests an
  // advert. With start false the object is left inactive.
  AdsManager* Make(bool start = true) {
    Object* o = Inactive(world, "AdsManager");
    ads = o->AddComponent<AdsManager>();
    ads->_adUnitId = "test-interstitial";
    ads->_rewardedAdUnitId = "test-rewarded";
    loaded.Hook(ads->OnAdLoadedEvent);
    failed.Hook(ads->OnAdFailedToLoadEvent);
    opening.Hook(ads->OnAdOpeningEvent);
    closed.Hook(ads->OnAdClosedEvent);
    rewardedClosed.Hook(ads->OnRewardedClosedEvent);
    if (start) {
      o->SetActive(true);
      world.Step(1.0f / 60);  // Start: initialise and request
      world.Step(1.0f / 60);  // the load answers
    }
    return ads;
  }
  // Watches the rewarded card to its end and closes it.
  void WatchRewarded(const std::string& skin) {
    ads->ShowRewardedAd(skin);
    ASSERT_TRUE(world.Find("AdCard")) << "no rewarded card on screen";
    // The extra tenth of a second carries the card past its full length; a card closed before that
    // earns no reward.
    Frames(world, ads::LocalAdService::Of(world).rewardedSeconds + 0.1f);
    ASSERT_TRUE(world.Find("AdCard/CloseButton")->GetComponent<Button>()->Click());
    // Gives a load requested by a close listener time to answer, so that WatchRewarded can be
    // called again.
    world.Step(1.0f / 60);
    world.Step(1.0f / 60);
  }
  // Null when no card is on screen.
  Button* CardClose() {
    Object* o = world.Find("AdCard/CloseButton");
    return o ? o->GetComponent<Button>() : nullptr;
  }

  // Declared before the scope that points to it, so it is destroyed after that scope has ended.
  World world;
  World::Scope scope{&world};
  AdsManager* ads = nullptr;
  Counter loaded, failed, opening, closed, rewardedClosed;
};

TEST_F(AdsManagerTest, StartInitialisesTheServiceAndHoldsARewardedAdvert) {
  Make();
  EXPECT_TRUE(ads->isAdsInitialized);
  EXPECT_TRUE(ads->hasRewardedAd());
  EXPECT_TRUE(world.log().Contains("Requesting Rewarded ad."));
  EXPECT_TRUE(world.log().Contains("Rewarded ad loaded."));
  EXPECT_EQ(AdsManager::instance.get(), ads);
}

TEST_F(AdsManagerTest, TwoRewardsForNurseTakeItsCounterFromMissingToTwo) {
  Make();
  // The scene loads a new rewarded advert whenever one closes.
  ads->OnRewardedClosedEvent.AddListener([this] { ads->RequestAndLoadRewardedAd(); });
  ASSERT_FALSE(world.prefs().HasKey("ADNurse"));
  WatchRewarded("Nurse");
  // The default of -1 keeps a missing key from passing for a stored count.
  EXPECT_EQ(world.prefs().GetInt("ADNurse", -1), 1);
  EXPECT_TRUE(world.log().Contains("Rewarded ad closed."));
  EXPECT_EQ(rewardedClosed.count, 1);
  WatchRewarded("Nurse");
  EXPECT_EQ(world.prefs().GetInt("ADNurse", -1), 2);
  // The reward goes to the named skin alone.
  EXPECT_FALSE(world.prefs().HasKey("ADDrifter"));
}

TEST_F(AdsManagerTest, ARewardedCardClosedEarlyCreditsNothing) {
  Make();
  ads->ShowRewardedAd("Nurse");
  // This wait has to stay shorter than rewardedSeconds, or the close would no longer be early.
  Frames(world, 2);
  ASSERT_TRUE(CardClose()->Click());
  world.Step(1.0f / 60);
  EXPECT_FALSE(world.prefs().HasKey("ADNurse"));
  // Closing raises the event whether or not a reward was earned.
  EXPECT_EQ(rewardedClosed.count, 1);
}

TEST_F(AdsManagerTest, AFailedRewardedLoadIsLoggedAndShowingThenDoesNothing) {
  // Set before Make, since the rewarded load goes out during Start.
  world.prefs().SetInt(ads::kForceLoadFailureKey, 1);
  Make();
  EXPECT_FALSE(ads->hasRewardedAd());
  EXPECT_TRUE(world.log().Contains("Rewarded ad failed to load with error: no fill"));
  ads->ShowRewardedAd("Nurse");
  world.Step(1.0f / 60);
  EXPECT_EQ(world.Find("AdCard"), nullptr);
  EXPECT_FALSE(world.prefs().HasKey("ADNurse"));
}

TEST_F(AdsManagerTest, AnInterstitialAskedForBeforeItLoadsShowsAsSoonAsALaterLoadSucceeds) {
  Make();
  ads->ShowInterstitialAd();
  Frames(world, 1);
  EXPECT_EQ(world.Find("AdCard"), nullptr) << "nothing is held yet: the routine waits";

  // A failed load raises its event and logs; the routine keeps waiting.
  world.prefs().SetInt(ads::kForceLoadFailureKey, 1);
  ads->LoadInterstitialAd();
  Frames(world, 0.5f);
  EXPECT_EQ(failed.count, 1);
  EXPECT_EQ(world.log().Count("interstitial ad failed to load an ad with error : no fill"), 1u);
  EXPECT_EQ(world.Find("AdCard"), nullptr);

  world.prefs().SetInt(ads::kForceLoadFailureKey, 0);
  // ShowInterstitialAd is not called again: the card that appears comes from the request still
  // waiting since before the failed load.
  ads->LoadInterstitialAd();
  Frames(world, 0.1f);
  EXPECT_EQ(loaded.count, 1);
  EXPECT_TRUE(ads->intersitial);
  EXPECT_TRUE(world.log().Contains("Interstitial ad loaded with response : "));
  ASSERT_TRUE(world.Find("AdCard"));
  EXPECT_EQ(opening.count, 1);
  EXPECT_TRUE(world.log().Contains("Interstitial ad opening."));

  Frames(world, ads::LocalAdService::Of(world).interstitialSeconds + 0.1f);
  ASSERT_TRUE(CardClose()->Click());
  EXPECT_EQ(closed.count, 1);
  EXPECT_TRUE(world.log().Contains("Interstitial ad closed."));
}

TEST_F(AdsManagerTest, LoadAndShowShowsTheFreshInterstitial) {
  Make();
  ads->LoadandInterstitialShowAd();
  Frames(world, 0.1f);
  EXPECT_TRUE(world.Find("AdCard"));
  EXPECT_EQ(opening.count, 1);
}

TEST_F(AdsManagerTest, WithoutAnAdUnitTheLoadsFailAndSaySo) {
  // Built by hand because Make would fill in both ad unit identifiers.
  Object* o = Inactive(world, "AdsManager");
  ads = o->AddComponent<AdsManager>();
  failed.Hook(ads->OnAdFailedToLoadEvent);
  o->SetActive(true);
  Frames(world, 0.1f);
  EXPECT_TRUE(
      world.log().Contains("Rewarded ad failed to load with error: no ad unit identifier is set"));
  ads->LoadInterstitialAd();
  Frames(world, 0.1f);
  // Two loads have failed by now, but the rewarded one is only logged; the single event belongs to
  // the interstitial.
  EXPECT_EQ(failed.count, 1);
}

TEST(CheckAdTest, RaisesItsEventOnceTheCounterReachesTheThreshold) {
  struct Case {
    std::optional<int> adTime;
    int raised;
    int storedAfter;
  };
  // The threshold lies at 3: a stored 2 raises nothing, while 3 and 5 raise the event once. A
  // missing counter is written as 0, and a check leaves an existing value as it was, so 5 stays 5.
  const Case cases[] = {{std::nullopt, 0, 0}, {0, 0, 0}, {2, 0, 2}, {3, 1, 3}, {5, 1, 5}};
  for (const Case& c : cases) {
    World world;
    if (c.adTime) world.prefs().SetInt("AdTime", *c.adTime);
    auto* check = world.CreateObject("CheckAd")->AddComponent<CheckAd>();
    int raised = 0;
    check->events.AddListener([&] { ++raised; });
    check->CheckAdWatchTime();
    EXPECT_EQ(raised, c.raised) << (c.adTime ? *c.adTime : -1);
    EXPECT_TRUE(world.prefs().HasKey("AdTime"));
    EXPECT_EQ(world.prefs().GetInt("AdTime", -1), c.storedAfter);
  }
}

// With atLaunch off, the silence covers both calls on the first CheckAd, though the counter is
// already at 3. What ends it is a new CheckAd after the first is destroyed, so the fact that a
// check has happened must outlive the object.
TEST(CheckAdTest, WithoutAtLaunchTheRunsFirstCheckRaisesNothingAndTheNextOnesDo) {
  World world;
  world.prefs().SetInt("AdTime", 3);
  int raised = 0;
  // Every CheckAd made here adds to the same total, so raised covers the whole run.
  auto newCheck = [&] {
    auto* check = world.CreateObject("CheckAd")->AddComponent<CheckAd>();
    check->atLaunch = false;
    check->events.AddListener([&] { ++raised; });
    return check;
  };
  CheckAd* launch = newCheck();
  launch->CheckAdWatchTime();
  launch->CheckAdWatchTime();
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(world.prefs().GetInt("AdTime", -1), 3) << "the counter waits";
  world.Destroy(launch->object());
  newCheck()->CheckAdWatchTime();
  EXPECT_EQ(raised, 1);
}

TEST(CheckAdTest, SetZeroResetsTheCounter) {
  World world;
  // Starts above the threshold, so without the reset the check below would raise the event.
  world.prefs().SetInt("AdTime", 4);
  auto* check = world.CreateObject("CheckAd")->AddComponent<CheckAd>();
  check->SetZero();
  EXPECT_EQ(world.prefs().GetInt("AdTime", -1), 0);
  int raised = 0;
  check->events.AddListener([&] { ++raised; });
  check->CheckAdWatchTime();
  EXPECT_EQ(raised, 0);
}

}  // namespace
}  // namespace hollow
