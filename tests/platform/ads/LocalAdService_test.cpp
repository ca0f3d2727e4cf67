/*
 * Drives the local advert service through whole advert lives in a World: load, answer, show, count
 * down, close, destroy. A load answers from a later World::Step, so the two load helpers step one
 * frame before they return what the callback stored. Time passes only through Step, here at 60
 * frames a second, so the countdown texts and the moment a close is accepted follow from the
 * frames run. The card is found in the scene by its path, and the callbacks are kept as strings in
 * Events, so that their order is checked along with their presence.
 */
#include "platform/ads/LocalAdService.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace hollow::ads {
namespace {

// Rounds to the nearest frame: 2.1 s gives 126 steps. Without the added half, a product just under
// a whole number would lose a frame.
void Frames(World& world, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) world.Step(1.0f / 60);
}

template <class Ad>
struct Loaded {
  std::unique_ptr<Ad> ad;
  std::optional<AdError> error;
  bool answered = false;
};

Loaded<InterstitialAd> LoadInterstitial(World& world, const std::string& unit) {
  Loaded<InterstitialAd> out;
  // The callback writes to a local by reference, so the answer has to come within the Step below,
  // before this function returns.
  AdService::Of(world).LoadInterstitial(unit, {}, [&](auto ad, auto error) {
    out = {std::move(ad), std::move(error), true};
  });
  EXPECT_FALSE(out.answered) << "a load answers at a later frame";
  world.Step(1.0f / 60);
  return out;
}

Loaded<RewardedAd> LoadRewarded(World& world, const std::string& unit) {
  Loaded<RewardedAd> out;
  AdService::Of(world).LoadRewarded(unit, {}, [&](auto ad, auto error) {
    out = {std::move(ad), std::move(error), true};
  });
  world.Step(1.0f / 60);
  return out;
}

// Records the events of one advert.
struct Events {
  std::vector<std::string> seen;
  // The handlers hold this, so the Events object must stay where it is for as long as the advert
  // can raise events.
  void Attach(FullScreenEvents& ad) {
    ad.OnAdFullScreenContentOpened = [this] { seen.push_back("opened"); };
    ad.OnAdFullScreenContentClosed = [this] { seen.push_back("closed"); };
    ad.OnAdImpressionRecorded = [this] { seen.push_back("impression"); };
    ad.OnAdClicked = [this] { seen.push_back("clicked"); };
    ad.OnAdFullScreenContentFailed = [this](const AdError& e) {
      seen.push_back("failed: " + e.GetMessage());
    };
  }
};

// Null when no card is up, so the tests call through the result only while they expect one.
Button* CloseButton(World& world) {
  Object* o = world.Find("AdCard/CloseButton");
  return o ? o->GetComponent<Button>() : nullptr;
}

std::string Countdown(World& world) {
  Object* o = world.Find("AdCard/Countdown");
  return o ? o->GetComponent<Text>()->text : "(no card)";
}

TEST(LocalAdServiceTest, AnInterstitialShowsTheGamesCardAndClosesOnlyAfterItsCountdown) {
  World world;
  LocalAdService::Of(world).SetCreatives({{"Nurse", "Night shift, ward C", ""}});
  auto loaded = LoadInterstitial(world, "unit-i");
  ASSERT_TRUE(loaded.ad) << (loaded.error ? loaded.error->GetMessage() : "");
  InterstitialAd& ad = *loaded.ad;
  Events events;
  events.Attach(ad);
  EXPECT_TRUE(ad.CanShowAd());
  EXPECT_NE(ad.GetResponseInfo().ToString().find("unit-i"), std::string::npos);

  ad.Show();
  EXPECT_EQ(events.seen, (std::vector<std::string>{"opened", "impression"}));
  EXPECT_FALSE(ad.CanShowAd()) << "an advert plays once";
  ASSERT_TRUE(world.Find("AdCard"));
  EXPECT_EQ(world.Find("AdCard/Title")->GetComponent<Text>()->text, "Nurse");
  EXPECT_EQ(Countdown(world), "Close in 5");
  EXPECT_FALSE(CloseButton(world)->Click());
  // 2.1 s leave 2.9 s of the five, shown as 3, so the text rounds up. The extra tenth keeps the
  // check off the edge between two numbers.
  Frames(world, 2.1f);
  EXPECT_EQ(Countdown(world), "Close in 3");
  EXPECT_FALSE(CloseButton(world)->Click());
  // Brings the total to 5.1 s, just past the countdown, so the same click is now accepted.
  Frames(world, 3);
  ASSERT_TRUE(CloseButton(world)->Click());
  world.Step(1.0f / 60);
  EXPECT_EQ(world.Find("AdCard"), nullptr);
  EXPECT_EQ(events.seen, (std::vector<std::string>{"opened", "impression", "closed"}));

  // A second Show reports through the failure event and puts up no card.
  ad.Show();
  EXPECT_EQ(events.seen.back(), "failed: the advert was already shown");
  EXPECT_EQ(world.Find("AdCard"), nullptr);
}

TEST(LocalAdServiceTest, ARewardComesOnlyAfterTheCardPlayedThrough) {
  World world;
  auto first = LoadRewarded(world, "unit-r");
  ASSERT_TRUE(first.ad);
  int rewards = 0;
  Events events;
  events.Attach(*first.ad);
  first.ad->Show([&](const Reward& r) {
    EXPECT_EQ(r.Amount, 1);
    ++rewards;
  });
  EXPECT_EQ(Countdown(world), "Reward in 10");
  Frames(world, 3);
  ASSERT_TRUE(CloseButton(world)->Click()) << "a rewarded card closes at any time";
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(events.seen.back(), "closed");

  // Gives the first card a frame to go. Cards are found by path alone, so two at once could not be
  // told apart.
  world.Step(1.0f / 60);
  auto second = LoadRewarded(world, "unit-r");
  ASSERT_TRUE(second.ad);
  Events order;
  order.Attach(*second.ad);
  second.ad->Show([&](const Reward&) {
    ++rewards;
    // The reward goes into the same list as the events, which pins its place: after the impression
    // and before the close.
    order.seen.push_back("reward");
  });
  Frames(world, 10.1f);
  EXPECT_EQ(Countdown(world), "Reward earned");
  ASSERT_TRUE(CloseButton(world)->Click());
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(order.seen, (std::vector<std::string>{"opened", "impression", "reward", "closed"}));
}

TEST(LocalAdServiceTest, LoadsFailWithoutAUnitOrWhenTheSettingForcesIt) {
  World world;
  // An empty identifier is answered like other failures, at a later frame, with a null advert and
  // an error.
  auto noUnit = LoadInterstitial(world, "");
  EXPECT_FALSE(noUnit.ad);
  ASSERT_TRUE(noUnit.error);
  EXPECT_EQ(noUnit.error->GetMessage(), "no ad unit identifier is set");

  // The setting is read anew for later loads: 1 makes the next one fail with a message naming the
  // key, and 0 lets loads through again in the same world.
  world.prefs().SetInt(kForceLoadFailureKey, 1);
  auto forced = LoadRewarded(world, "unit-r");
  EXPECT_FALSE(forced.ad);
  ASSERT_TRUE(forced.error);
  EXPECT_NE(forced.error->GetMessage().find(kForceLoadFailureKey), std::string::npos);

  world.prefs().SetInt(kForceLoadFailureKey, 0);
  EXPECT_TRUE(LoadInterstitial(world, "unit-i").ad);
}

TEST(LocalAdServiceTest, DestroyingAnAdvertOnScreenTakesItsCardWithoutEvents) {
  World world;
  auto loaded = LoadInterstitial(world, "unit-i");
  ASSERT_TRUE(loaded.ad);
  Events events;
  events.Attach(*loaded.ad);
  loaded.ad->Show();
  loaded.ad->Destroy();
  world.Step(1.0f / 60);
  EXPECT_EQ(world.Find("AdCard"), nullptr);
  EXPECT_EQ(events.seen, (std::vector<std::string>{"opened", "impression"}));
  // Freeing the advert after Destroy and stepping once more must do no harm. There is nothing to
  // compare, only that it runs.
  loaded.ad.reset();
  world.Step(1.0f / 60);
}

TEST(LocalAdServiceTest, AnotherServiceCanBeInstalled) {
  struct Silent : AdService {
    int loads = 0;
    void Initialize(std::function<void()>) override {}
    void LoadInterstitial(const std::string&, const AdRequest&,
                          LoadCallback<InterstitialAd>) override {
      ++loads;
    }
    void LoadRewarded(const std::string&, const AdRequest&, LoadCallback<RewardedAd>) override {
      ++loads;
    }
  };
  World world;
  auto silent = std::make_unique<Silent>();
  // Install takes ownership, so this plain pointer is the way left to read the counter while the
  // world holds the service.
  Silent* raw = silent.get();
  AdService::Install(world, std::move(silent));
  // The empty callback is fine here because Silent counts loads and never answers them.
  AdService::Of(world).LoadRewarded("u", {}, {});
  EXPECT_EQ(raw->loads, 1);
}

}  // namespace
}  // namespace hollow::ads
