#pragma once
// The advertising service as the game sees it: initialise, load an interstitial or a
// rewarded advert for a unit identifier, show it, and hear what happens through the
// advert's handlers. Every callback runs on the game thread, never inside the call
// that caused it (a load answers at a later frame, a show's events come as the
// advert plays).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace hollow {
class World;
}

namespace hollow::ads {

struct AdError {
  std::string message;
  const std::string& GetMessage() const { return message; }
};

/// Money an impression earned: `Value` in millionths of `CurrencyCode`.
struct AdValue {
  int64_t Value = 0;
  std::string CurrencyCode;
};

/// What a rewarded advert grants once watched to the end.
struct Reward {
  std::string Type;
  double Amount = 0;
};

/// A request with the service's defaults.
struct AdRequest {};

struct ResponseInfo {
  std::string text;
  const std::string& ToString() const { return text; }
};

/// The handlers of a full-screen advert; unset ones are skipped.
struct FullScreenEvents {
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void(const AdError&)> OnAdFullScreenContentFailed;
  std::function<void(const AdValue&)> OnAdPaid;
};

class InterstitialAd : public FullScreenEvents {
 public:
  virtual ~InterstitialAd() = default;
  /// True while it is loaded, not yet shown and not destroyed.
  virtual bool CanShowAd() const = 0;
  /// Shows it full screen; when it cannot be shown, OnAdFullScreenContentFailed.
  virtual void Show() = 0;
  /// Frees it; a card on screen goes without further events.
  virtual void Destroy() = 0;
  virtual ResponseInfo GetResponseInfo() const = 0;
};

class RewardedAd : public FullScreenEvents {
 public:
  virtual ~RewardedAd() = default;
  virtual bool CanShowAd() const = 0;
  /// Shows it; `onReward` runs once if the user watches it to the end, before
  /// OnAdFullScreenContentClosed.
  virtual void Show(std::function<void(const Reward&)> onReward) = 0;
  virtual void Destroy() = 0;
  virtual ResponseInfo GetResponseInfo() const = 0;
};

/// The answer to a load: an advert, or an error (rarely neither).
template <class Ad>
using LoadCallback = std::function<void(std::unique_ptr<Ad> ad, std::optional<AdError> error)>;

class AdService {
 public:
  virtual ~AdService() = default;
  /// `done` runs once the service is ready.
  virtual void Initialize(std::function<void()> done) = 0;
  virtual void LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                LoadCallback<InterstitialAd> done) = 0;
  virtual void LoadRewarded(const std::string& adUnitId, const AdRequest& request,
                            LoadCallback<RewardedAd> done) = 0;

  /// The World's service: the built-in local one (LocalAdService) unless another was
  /// installed.
  static AdService& Of(World& world);
  /// Makes `service` the World's, replacing the one before.
  static void Install(World& world, std::unique_ptr<AdService> service);
};

}  // namespace hollow::ads
