#pragma once
// The adverts of the menu scene: initialises the advertising service, keeps one
// loaded rewarded advert for the store and loads and shows interstitials on
// request. Each reward adds one to the store's "AD" + skin-name counter of the skin
// on display and refreshes the store, which unlocks the skin once the counter
// reaches its count.
//
// The ad unit identifiers are settings of the scene (`_adUnitId`,
// `_rewardedAdUnitId`), never constants of the program.

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/Ads.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/World.h"

namespace hollow {

class CharacterStore;

class AdsManager : public Behaviour {
  HOLLOW_COMPONENT(AdsManager, Behaviour)

 public:
  /// Set when it is created; nothing else reads it.
  static inline PerWorld<AdsManager> instance;

  std::string _adUnitId;     ///< the interstitial ad unit identifier (a setting of the scene)
  bool intersitial = false;  ///< an interstitial has loaded; nothing reads it
  std::unique_ptr<ads::InterstitialAd> _interstitialAd;

 private:
  std::unique_ptr<ads::RewardedAd> rewardedAd;
  std::string m_PREFS;  // "AD" + the skin's name, credited on the next reward

 public:
  SceneEvent OnAdLoadedEvent;
  SceneEvent OnAdFailedToLoadEvent;
  SceneEvent OnAdOpeningEvent;
  SceneEvent OnAdFailedToShowEvent;
  SceneEvent OnUserEarnedRewardEvent;
  SceneEvent OnAdClosedEvent;
  SceneEvent OnRewardedClosedEvent;
  bool isAdsInitialized = false;  ///< the service reported it is ready; nothing reads it
  Ref<CharacterStore> store;      ///< refreshed after a reward
  std::string _rewardedAdUnitId;  ///< the rewarded ad unit identifier (a setting of the scene)
  /// Lines the built-in service's cards show beside the store's skins.
  std::vector<std::string> tips;

  /// Initialises the service and, without waiting for it, loads a rewarded advert.
  void Initialize();
  void RequestAndLoadRewardedAd();
  /// Shows the held rewarded advert, crediting "AD" + `PREFS`; nothing when none is held.
  void ShowRewardedAd(std::string PREFS);
  void LoadInterstitialAd();
  /// Loads an interstitial and shows it once it can be shown.
  void LoadandInterstitialShowAd();
  /// Shows the held interstitial once it can be shown.
  void ShowInterstitialAd();
  /// Waits, a frame at a time and without limit, until an interstitial is held and
  /// can be shown, then shows it.
  Routine Showintersitial();

  /// True while a rewarded advert is held.
  bool hasRewardedAd() const { return rewardedAd != nullptr; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  void LoadInterstitial();
  /// The built-in service shows the game's own cards: the store's skins and the tips.
  void GiveLocalCreatives();
  void OnRewardEarned();
};

}  // namespace hollow
