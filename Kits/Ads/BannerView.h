#pragma once
// A banner ad view (the ad kit's ADBannerView). There is no ad service on
// this platform, so a banner never loads or shows an ad by itself: it stays
// an empty view of the ad's size, and the delegate calls come only from the
// `simulate...` drivers (tests, demos). Main thread only.
#include <string>

#include "Kits/HostOS/Views/View.h"

namespace ads {

enum class AdType { Banner = 0, MediumRectangle = 1 };

class BannerView;

// The banner's delegate; the banner does not own it.
class BannerViewDelegate {
 public:
  virtual ~BannerViewDelegate() = default;
  virtual void bannerViewDidLoadAd(BannerView& banner) = 0;
  virtual void bannerViewDidFailToReceiveAd(BannerView& banner, const std::string& errorDescription) = 0;
  // Answers whether the action may start; `willLeaveApplication` false keeps the user in the app.
  virtual bool bannerViewActionShouldBegin(BannerView& banner, bool willLeaveApplication) = 0;
  virtual void bannerViewActionDidFinish(BannerView& banner) = 0;
};

class BannerView : public hostos::View {
 public:
  explicit BannerView(AdType type) : type_(type) {}
  AdType adType() const { return type_; }
  BannerViewDelegate* delegate = nullptr;

  // A banner spans the width it is offered and is 50 points high; a medium
  // rectangle is 300 x 250 points.
  hostos::Size sizeThatFits(hostos::Size size) const override;

  // Drivers of the delegate calls (no-ops without a delegate). An action
  // that the delegate refuses does not finish.
  void simulateAdLoaded();
  void simulateLoadError(const std::string& errorDescription);
  void simulateAction(bool willLeaveApplication);

 private:
  AdType type_;
};

}  // namespace ads
