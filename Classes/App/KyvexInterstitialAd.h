#pragma once
// Holds a full-screen interstitial ad, presents it from a view controller and
// reloads it when asked. While the engine's view controller is hidden behind
// a presented ad the player is paused. Main thread only; the wrapper owns
// its ad.
#include <memory>

#include "Classes/UI/OrientationSupport.h"
#include "Kits/Ads/InterstitialAd.h"

namespace hostos {
class ViewController;
}

class KyvexInterstitialAd : public ads::InterstitialAdDelegate {
 public:
  // Process-wide presenting state.
  enum PresentingState { kIdle = 0, kPresenting = 1, kPresenterHidden = 2 };
  static PresentingState presentingState();

  KyvexInterstitialAd(hostos::ViewController* controller, bool autoReload);
  ~KyvexInterstitialAd() override;
  KyvexInterstitialAd(const KyvexInterstitialAd&) = delete;
  KyvexInterstitialAd& operator=(const KyvexInterstitialAd&) = delete;

  // The current ad; null after an unload.
  ads::InterstitialAd* view() { return view_.get(); }
  void show();
  void unloadAD();
  void reloadAD();

  void interstitialAdDidLoad(ads::InterstitialAd& ad) override;
  void interstitialAdDidFail(ads::InterstitialAd& ad, const std::string& errorDescription) override;
  void interstitialAdDidUnload(ads::InterstitialAd& ad) override;
  bool interstitialAdActionShouldBegin(ads::InterstitialAd& ad, bool willLeaveApplication) override;
  void interstitialAdActionDidFinish(ads::InterstitialAd& ad) override;

 private:
  void reloadOrUnload();

  std::unique_ptr<ads::InterstitialAd> view_;
  hostos::ViewController* presentController_;  // not owned
  bool autoReload_;
  ViewControllerListener listener_;
};
