#pragma once
// A full-screen interstitial ad (the ad kit's ADInterstitialAd). There is no
// ad service on this platform: the ad never loads by itself and presenting
// it shows nothing; the delegate calls come only from the `simulate...`
// drivers (tests, demos). Main thread only.
#include <string>

namespace hostos {
class ViewController;
}

namespace ads {

class InterstitialAd;

// The interstitial's delegate; the ad does not own it.
class InterstitialAdDelegate {
 public:
  virtual ~InterstitialAdDelegate() = default;
  virtual void interstitialAdDidLoad(InterstitialAd& ad) = 0;
  virtual void interstitialAdDidFail(InterstitialAd& ad, const std::string& errorDescription) = 0;
  virtual void interstitialAdDidUnload(InterstitialAd& ad) = 0;
  virtual bool interstitialAdActionShouldBegin(InterstitialAd& ad, bool willLeaveApplication) = 0;
  virtual void interstitialAdActionDidFinish(InterstitialAd& ad) = 0;
};

class InterstitialAd {
 public:
  InterstitialAdDelegate* delegate = nullptr;

  bool isLoaded() const { return loaded_; }
  // The controller last presented from (null before); nothing is shown.
  hostos::ViewController* presentedFrom() const { return presentedFrom_; }
  void presentFromViewController(hostos::ViewController* controller) { presentedFrom_ = controller; }

  void simulateAdLoaded();
  void simulateLoadError(const std::string& errorDescription);
  void simulateUnload();
  void simulateAction(bool willLeaveApplication);

 private:
  bool loaded_ = false;
  hostos::ViewController* presentedFrom_ = nullptr;
};

}  // namespace ads
