/*
 * Loads and shows the menu's adverts through the World's AdService and turns rewards into skin
 * counters. Start runs Initialize, which gives the built-in service its cards and requests a
 * rewarded advert; the interstitial is requested only on demand. Loads answer through callbacks,
 * which store the advert in its member and attach handlers that log and raise scene events.
 * Showing is separate: ShowRewardedAd needs an advert already held, while the interstitial routine
 * waits for one.
 */
#include "economy/AdsManager.h"

#include <cstdio>

#include "economy/CharacterStore.h"
#include "platform/ads/LocalAdService.h"
#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(AdsManager) {
  t.Field("_adUnitId", &AdsManager::_adUnitId)
      .Field("intersitial", &AdsManager::intersitial)
      .Field("OnAdLoadedEvent", &AdsManager::OnAdLoadedEvent)
      .Field("OnAdFailedToLoadEvent", &AdsManager::OnAdFailedToLoadEvent)
      .Field("OnAdOpeningEvent", &AdsManager::OnAdOpeningEvent)
      .Field("OnAdFailedToShowEvent", &AdsManager::OnAdFailedToShowEvent)
      .Field("OnUserEarnedRewardEvent", &AdsManager::OnUserEarnedRewardEvent)
      .Field("OnAdClosedEvent", &AdsManager::OnAdClosedEvent)
      .Field("OnRewardedClosedEvent", &AdsManager::OnRewardedClosedEvent)
      .Field("isAdsInitialized", &AdsManager::isAdsInitialized)
      .Field("store", &AdsManager::store)
      .Field("_rewardedAdUnitId", &AdsManager::_rewardedAdUnitId)
      .Field("tips", &AdsManager::tips);
  t.Operation("Initialize", &AdsManager::Initialize)
      .Operation("RequestAndLoadRewardedAd", &AdsManager::RequestAndLoadRewardedAd)
      .Operation("ShowRewardedAd", &AdsManager::ShowRewardedAd)
      .Operation("LoadInterstitialAd", &AdsManager::LoadInterstitialAd)
      .Operation("LoadandInterstitialShowAd", &AdsManager::LoadandInterstitialShowAd)
      .Operation("ShowInterstitialAd", &AdsManager::ShowInterstitialAd);
}

void AdsManager::Awake() {
  instance = this;
}

void AdsManager::Start() {
  Initialize();
}

void AdsManager::Initialize() {
  // The cards go in before the first load request, so the built-in service already has them when
  // it is asked for an advert.
  GiveLocalCreatives();
  // The callbacks here and below hold a Ref and not the bare pointer, since an answer may come
  // after this component is gone; self.get() is then null and the answer is dropped.
  Ref<AdsManager> self(this);
  ads::AdService::Of(*world()).Initialize([self] {
    if (AdsManager* me = self.get()) me->isAdsInitialized = true;
  });
  RequestAndLoadRewardedAd();
}

void AdsManager::GiveLocalCreatives() {
  // The cast succeeds only for the built-in service; with another one there are no cards to give.
  auto* local = dynamic_cast<ads::LocalAdService*>(&ads::AdService::Of(*world()));
  if (!local) return;
  std::vector<ads::AdCreative> creatives;
  if (CharacterStore* s = store.get()) {
    for (const PlayerSkin& skin : PlayerSkinData::Of(*world(), s->DATA).allSkins)
      creatives.push_back(
          {skin.characterName, skin.characterTag + " - in the store now", skin.portrait});
  }
  // Tips are added even without a store, so the list then holds tips alone.
  for (const std::string& tip : tips) creatives.push_back({"Tip", tip, ""});
  local->SetCreatives(std::move(creatives));
}

// A held advert is replaced only when a new one arrives, so a failed load leaves the earlier one
// in place. This differs from LoadInterstitial, which drops the old advert first.
void AdsManager::RequestAndLoadRewardedAd() {
  world()->log().Info("Requesting Rewarded ad.");
  Ref<AdsManager> self(this);
  ads::AdService::Of(*world()).LoadRewarded(
      _rewardedAdUnitId, ads::AdRequest{},
      [self](std::unique_ptr<ads::RewardedAd> ad, std::optional<ads::AdError> error) {
        AdsManager* me = self.get();
        if (!me) return;
        Log& log = me->world()->log();
        if (error) {
          log.Info("Rewarded ad failed to load with error: " + error->GetMessage());
          return;
        }
        if (!ad) {
          log.Info("Rewarded ad failed to load.");
          return;
        }
        log.Info("Rewarded ad loaded.");
        me->rewardedAd = std::move(ad);
        // The handlers are attached to the advert in its final owner, rewardedAd. They reach the
        // manager through self, so they do nothing once it is gone.
        ads::RewardedAd& r = *me->rewardedAd;
        r.OnAdFullScreenContentOpened = [self] {
          if (AdsManager* m = self.get()) m->world()->log().Info("Rewarded ad opening.");
        };
        r.OnAdFullScreenContentClosed = [self] {
          if (AdsManager* m = self.get()) {
            m->world()->log().Info("Rewarded ad closed.");
            // The only scene event among the rewarded handlers; the others just log or do nothing.
            m->OnRewardedClosedEvent.Invoke();
          }
        };
        r.OnAdImpressionRecorded = [self] {
          if (AdsManager* m = self.get())
            m->world()->log().Info("Rewarded ad recorded an impression.");
        };
        r.OnAdClicked = [self] {
          if (AdsManager* m = self.get()) m->world()->log().Info("Rewarded ad recorded a click.");
        };
        r.OnAdFullScreenContentFailed = [self](const ads::AdError& e) {
          if (AdsManager* m = self.get())
            m->world()->log().Info("Rewarded ad failed to show with error: " + e.GetMessage());
        };
        r.OnAdPaid = [](const ads::AdValue&) {};
      });
}

void AdsManager::ShowRewardedAd(std::string PREFS) {
  // The reward callback carries no name, so the key is kept here until OnRewardEarned reads it:
  // "Fox" becomes "ADFox". Each call replaces the key, even when no advert is held.
  m_PREFS = "AD" + PREFS;
  if (!rewardedAd) return;
  Ref<AdsManager> self(this);
  rewardedAd->Show([self](const ads::Reward&) {
    if (AdsManager* me = self.get()) me->OnRewardEarned();
  });
}

// Adds one to the stored counter: a missing key ends at 1, and a stored 4 becomes 5. With no key
// set, which means ShowRewardedAd was never called, nothing is credited.
void AdsManager::OnRewardEarned() {
  if (m_PREFS.empty()) return;
  Prefs& prefs = world()->prefs();
  int32_t n = 1;
  if (prefs.HasKey(m_PREFS)) {
    n = prefs.GetInt(m_PREFS, 0) + 1;
  } else {
    prefs.SetInt(m_PREFS, 0);
  }
  prefs.SetInt(m_PREFS, n);
  world()->log().Info(std::to_string(prefs.GetInt(m_PREFS, 0)));
  // The store unlocks the skin once the count is reached.
  CharacterStore* s = store.get();
  // Without a store or a selected skin there is nothing to redraw, but the counter has been saved
  // all the same.
  if (s && s->skinSelected) s->UpdateDisplay(*s->skinSelected);
}

void AdsManager::LoadInterstitialAd() {
  LoadInterstitial();
}

void AdsManager::LoadandInterstitialShowAd() {
  LoadInterstitial();
  // The load may answer later, so the routine waits for _interstitialAd to be filled. If this load
  // fails, the routine keeps waiting and shows the advert of a later load.
  StartRoutine(Showintersitial());
}

void AdsManager::ShowInterstitialAd() {
  StartRoutine(Showintersitial());
}

void AdsManager::LoadInterstitial() {
  // The old advert is dropped before the request, so until the answer comes none is held and a
  // waiting routine cannot show the old one.
  if (_interstitialAd) {
    _interstitialAd->Destroy();
    _interstitialAd.reset();
  }
  world()->log().Info("Loading the interstitial ad.");
  Ref<AdsManager> self(this);
  ads::AdService::Of(*world()).LoadInterstitial(
      _adUnitId, ads::AdRequest{},
      [self](std::unique_ptr<ads::InterstitialAd> ad, std::optional<ads::AdError> error) {
        AdsManager* me = self.get();
        if (!me) return;
        Log& log = me->world()->log();
        // Either a missing advert or an error counts as failure; the slot stays empty, and the log
        // says "no advert" when no error came with it.
        if (!ad || error) {
          me->OnAdFailedToLoadEvent.Invoke();
          log.Error("interstitial ad failed to load an ad with error : " +
                    (error ? error->GetMessage() : std::string("no advert")));
          return;
        }
        log.Info("Interstitial ad loaded with response : " + ad->GetResponseInfo().ToString());
        // Stored before OnAdLoadedEvent is raised, so a listener that asks to show the
        // interstitial finds it held.
        me->_interstitialAd = std::move(ad);
        me->intersitial = true;
        me->OnAdLoadedEvent.Invoke();
        ads::InterstitialAd& i = *me->_interstitialAd;
        i.OnAdFullScreenContentOpened = [self] {
          if (AdsManager* m = self.get()) {
            m->world()->log().Info("Interstitial ad opening.");
            m->OnAdOpeningEvent.Invoke();
          }
        };
        i.OnAdFullScreenContentClosed = [self] {
          if (AdsManager* m = self.get()) {
            m->world()->log().Info("Interstitial ad closed.");
            m->OnAdClosedEvent.Invoke();
          }
        };
        i.OnAdImpressionRecorded = [self] {
          if (AdsManager* m = self.get())
            m->world()->log().Info("Interstitial ad recorded an impression.");
        };
        i.OnAdClicked = [self] {
          if (AdsManager* m = self.get())
            m->world()->log().Info("Interstitial ad recorded a click.");
        };
        i.OnAdFullScreenContentFailed = [self](const ads::AdError& e) {
          if (AdsManager* m = self.get()) {
            m->world()->log().Info("Interstitial ad failed to show with error: " + e.GetMessage());
            m->OnAdFailedToLoadEvent.Invoke();
          }
        };
        i.OnAdPaid = [self](const ads::AdValue& v) {
          // A paid event is only written to the log, with its currency and value; no scene event
          // or counter follows.
          if (AdsManager* m = self.get())
            m->world()->log().Info("Interstitial ad received a paid event. (currency: " +
                                   v.CurrencyCode + ", value: " + std::to_string(v.Value));
        };
      });
}

Routine AdsManager::Showintersitial() {
  co_await Until([this] { return _interstitialAd && _interstitialAd->CanShowAd(); });
  // Checked again after the wait, because several routines may wait for the same advert and it can
  // be replaced or used up; Show is called only on one that is still held and ready.
  if (_interstitialAd && _interstitialAd->CanShowAd()) _interstitialAd->Show();
}

}  // namespace hollow
