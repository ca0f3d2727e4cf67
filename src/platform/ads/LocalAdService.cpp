/*
 * Serves adverts from a list of creatives held in memory. Initialize and the loads only queue work
 * in pending_; EarlyUpdate runs it, and each load then answers with an advert or an error. Both
 * advert classes forward to a LocalAd, which opens the card, listens to it and turns what it hears
 * into the advert's events. The service's onScreen_ is shared by all its adverts and keeps a
 * second card from opening over the first.
 */
#include "platform/ads/LocalAdService.h"

#include <utility>

namespace hollow::ads {

// One loaded card, interstitial or rewarded.
class LocalAd : public LocalAdCard::Listener {
 public:
  // `events` is the advert object that holds this LocalAd as a member, so that reference lasts as
  // long as this object. The service must outlive both.
  LocalAd(LocalAdService& service, FullScreenEvents& events, std::string unit, bool rewarded)
      : service_(service), events_(events), unit_(std::move(unit)), rewarded_(rewarded) {}
  // An advert that is deleted takes its card with it, so no card is left pointing at a dead
  // listener.
  ~LocalAd() override { Destroy(); }

  // An advert is good for one showing: shown_ is never set back to false.
  bool CanShow() const { return !shown_ && !destroyed_; }

  void Show(std::function<void(const Reward&)> onReward) {
    if (!CanShow()) {
      AdError error{destroyed_ ? "the advert was destroyed" : "the advert was already shown"};
      if (events_.OnAdFullScreenContentFailed) events_.OnAdFullScreenContentFailed(error);
      return;
    }
    // This refusal comes before shown_ is set and before a creative is taken, so the advert can be
    // shown later and no turn is lost.
    if (service_.cardOnScreen()) {
      if (events_.OnAdFullScreenContentFailed)
        events_.OnAdFullScreenContentFailed(AdError{"another advert is on screen"});
      return;
    }
    shown_ = true;
    onReward_ = std::move(onReward);
    // Keeps a copy, because the returned reference may point into the service's list, which
    // SetCreatives can replace.
    creative_ = service_.NextCreative();
    float seconds = rewarded_ ? service_.rewardedSeconds : service_.interstitialSeconds;
    card_ =
        Ref<LocalAdCard>(LocalAdCard::Show(service_.world_, creative_, rewarded_, seconds, this));
    service_.onScreen_ = card_;
    if (events_.OnAdFullScreenContentOpened) events_.OnAdFullScreenContentOpened();
    if (events_.OnAdImpressionRecorded) events_.OnAdImpressionRecorded();
  }

  void Destroy() {
    destroyed_ = true;
    if (LocalAdCard* card = card_.get()) {
      // Detached first, so the card cannot call back into this object. Taking an advert down this
      // way raises no closed event and gives no reward.
      card->Detach();
      service_.world_.Destroy(card->object());
    }
    card_ = {};
  }

  ResponseInfo Info() const {
    return {"local advert, unit " + unit_ + (rewarded_ ? ", rewarded" : ", interstitial")};
  }

  void CardClicked() override {
    if (events_.OnAdClicked) events_.OnAdClicked();
  }
  void CardClosed(bool playedThrough) override {
    // Cleared before the callbacks run, so a handler that calls Destroy finds no card to remove.
    // The reward, if earned, is given before the closed event.
    card_ = {};
    if (playedThrough && rewarded_ && onReward_) onReward_(Reward{"reward", 1});
    if (events_.OnAdFullScreenContentClosed) events_.OnAdFullScreenContentClosed();
  }

 private:
  LocalAdService& service_;
  FullScreenEvents& events_;
  std::string unit_;
  bool rewarded_;
  bool shown_ = false;
  bool destroyed_ = false;
  AdCreative creative_;
  std::function<void(const Reward&)> onReward_;
  Ref<LocalAdCard> card_;
};

namespace {

// Passes itself to the LocalAd as the object whose events are raised. An interstitial has no
// reward, so Show hands over an empty callback.
class LocalInterstitial : public InterstitialAd {
 public:
  LocalInterstitial(LocalAdService& service, std::string unit)
      : ad_(service, *this, std::move(unit), false) {}
  bool CanShowAd() const override { return ad_.CanShow(); }
  void Show() override { ad_.Show({}); }
  void Destroy() override { ad_.Destroy(); }
  ResponseInfo GetResponseInfo() const override { return ad_.Info(); }

 private:
  LocalAd ad_;
};

class LocalRewarded : public RewardedAd {
 public:
  LocalRewarded(LocalAdService& service, std::string unit)
      : ad_(service, *this, std::move(unit), true) {}
  bool CanShowAd() const override { return ad_.CanShow(); }
  void Show(std::function<void(const Reward&)> onReward) override { ad_.Show(std::move(onReward)); }
  void Destroy() override { ad_.Destroy(); }
  ResponseInfo GetResponseInfo() const override { return ad_.Info(); }

 private:
  LocalAd ad_;
};

}  // namespace

LocalAdService& LocalAdService::Of(World& world) {
  if (auto* s = world.system<LocalAdService>()) return *s;
  return world.AddSystem<LocalAdService>(world);
}

void LocalAdService::Initialize(std::function<void()> done) {
  // An empty callback is dropped here, since calling an empty std::function in EarlyUpdate would
  // throw.
  if (done) pending_.push_back(std::move(done));
}

std::string LocalAdService::LoadRefusal(const std::string& adUnitId) const {
  if (adUnitId.empty()) return "no ad unit identifier is set";
  if (world_.prefs().GetInt(kForceLoadFailureKey, 0) != 0)
    return std::string("no fill: load failures are forced by the setting ") + kForceLoadFailureKey;
  return "";
}

void LocalAdService::LoadInterstitial(const std::string& adUnitId, const AdRequest&,
                                      LoadCallback<InterstitialAd> done) {
  // The unit name is captured by value because the caller's string may be gone when this runs. The
  // refusal is worked out then too, so a setting changed after the request still counts.
  pending_.push_back([this, adUnitId, done = std::move(done)] {
    std::string refusal = LoadRefusal(adUnitId);
    if (!refusal.empty()) return done(nullptr, AdError{refusal});
    done(std::make_unique<LocalInterstitial>(*this, adUnitId), std::nullopt);
  });
}

void LocalAdService::LoadRewarded(const std::string& adUnitId, const AdRequest&,
                                  LoadCallback<RewardedAd> done) {
  pending_.push_back([this, adUnitId, done = std::move(done)] {
    std::string refusal = LoadRefusal(adUnitId);
    if (!refusal.empty()) return done(nullptr, AdError{refusal});
    done(std::make_unique<LocalRewarded>(*this, adUnitId), std::nullopt);
  });
}

void LocalAdService::EarlyUpdate() {
  // The queue is moved out before it is run, because a callback may ask for another load. That
  // request lands in pending_ without disturbing this loop and is answered at the next
  // EarlyUpdate.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& call : pending) call();
}

LocalAdCard* LocalAdService::cardOnScreen() const {
  return onScreen_.get();
}

const AdCreative& LocalAdService::NextCreative() {
  static const AdCreative plain{"Advertisement", "", ""};
  if (creatives_.empty()) return plain;
  // With three creatives, next_ values 0, 1, 2, 3 pick 0, 1, 2, 0. The remainder also keeps the
  // index in range when a shorter list is set midway, as next_ is not reset.
  const AdCreative& c = creatives_[next_ % creatives_.size()];
  ++next_;
  return c;
}

}  // namespace hollow::ads
