#pragma once
// Places an ad banner inside a parent view at one of a set of layouts, keeps
// it in place across rotations and parks it below the parent while no ad is
// shown. A user action that stays in the app pauses the player until it
// finishes; load, failure and click reach the scripts through the host
// events. Main thread only. The wrapper owns its banner view (the parent
// holds it as a subview until the wrapper goes).
#include <memory>

#include "Classes/UI/OrientationSupport.h"
#include "Kits/Ads/BannerView.h"

// Layout codes: -1 manual (the centre given by positionForUserLayout); else
// bits 0-1 vertical (0 top, 1 bottom, 2 centre, 3 manual y) and bits 2-3
// horizontal (0 left, 1 right, 2 centre, 3 manual x). A banner uses only bit
// 0 of the vertical field and is always centred horizontally.
inline constexpr int kADBannerManualLayout = -1;

class KyvexADBanner : public ads::BannerViewDelegate {
 public:
  KyvexADBanner(hostos::View& parent, int layout, ads::AdType type = ads::AdType::Banner);
  ~KyvexADBanner() override;
  KyvexADBanner(const KyvexADBanner&) = delete;
  KyvexADBanner& operator=(const KyvexADBanner&) = delete;

  ads::BannerView& view() { return *view_; }
  bool adVisible() const { return showingBanner_; }

  void layoutBanner(int layout);
  void positionForUserLayout(hostos::Point center);
  void showBanner(bool show);
  float layoutX(const hostos::View& parent) const;
  float layoutY(const hostos::View& parent) const;
  void layoutBannerImpl();

  void bannerViewDidLoadAd(ads::BannerView& banner) override;
  void bannerViewDidFailToReceiveAd(ads::BannerView& banner, const std::string& errorDescription) override;
  bool bannerViewActionShouldBegin(ads::BannerView& banner, bool willLeaveApplication) override;
  void bannerViewActionDidFinish(ads::BannerView& banner) override;

 private:
  std::shared_ptr<ads::BannerView> view_;
  hostos::Point userLayoutCenter_;  // points, in the parent
  int bannerLayout_ = 0;
  bool showingBanner_ = false;
  ViewControllerListener listener_;
};
