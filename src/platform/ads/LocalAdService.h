#pragma once
// The built-in advertising service: the game's own cards (LocalAdCard) instead of a
// network's adverts. Loads answer at the next frame; the creatives are what the game
// gives it (its skins, its tips), taken in turn.
//
// Stored settings it reads at each load:
//   "AdsForceLoadFailure"  int, 1: every load fails (so the failure paths can be run)

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/Ads.h"
#include "platform/ads/LocalAdCard.h"
#include "platform/engine/World.h"

namespace hollow::ads {

inline constexpr const char* kForceLoadFailureKey = "AdsForceLoadFailure";

class LocalAdService : public AdService, public WorldSystem {
 public:
  /// Its answers come in at the start of the frame, with the network's.
  static constexpr SystemPhase kPhase = SystemPhase::Network;

  /// The World's built-in service, made on first use.
  static LocalAdService& Of(World& world);

  explicit LocalAdService(World& world) : world_(world) {}

  float interstitialSeconds = 5;  ///< before an interstitial may be closed
  float rewardedSeconds = 10;     ///< to watch for the reward

  /// What the cards show, in turn; without any, a plain card.
  void SetCreatives(std::vector<AdCreative> creatives) { creatives_ = std::move(creatives); }

  void Initialize(std::function<void()> done) override;
  void LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                        LoadCallback<InterstitialAd> done) override;
  void LoadRewarded(const std::string& adUnitId, const AdRequest& request,
                    LoadCallback<RewardedAd> done) override;

  void EarlyUpdate() override;

  /// The card on screen, or nullptr.
  LocalAdCard* cardOnScreen() const;

 private:
  friend class LocalAd;
  /// Why a load for `adUnitId` fails now; empty when it may load.
  std::string LoadRefusal(const std::string& adUnitId) const;
  const AdCreative& NextCreative();

  World& world_;
  std::vector<AdCreative> creatives_;
  size_t next_ = 0;
  std::vector<std::function<void()>> pending_;
  Ref<LocalAdCard> onScreen_;
};

}  // namespace hollow::ads
