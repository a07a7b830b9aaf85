/*
 * Derives the banner's centre from three pieces of state: the layout code, the user's centre and
 * whether an ad is shown. The setters store their value and call layoutBannerImpl, which asks
 * layoutX and layoutY for the centre and then resizes the view to fit the parent. A finished
 * rotation and a failed load go through the same layout step.
 */
#include "Classes/App/KyvexADBanner.h"

#include <cstdio>

#include "Kits/HostOS/Device/Device.h"
#include "Runtime/PlatformEngine/HostEvents/HostEventQueue.h"
#include "Runtime/PlatformEngine/Input/TouchInput.h"
#include "Runtime/PlatformHost/HostEntryPoints.h"

namespace {

constexpr unsigned kFlexibleWidthAndHeight = 18;

double MainScreenScale()
{
    hostos::Device* device = hostos::Device::currentOrNull();
    return device && !device->screens().empty() ? device->screens().front()->scale() : 1.0;
}

}  // namespace

KyvexADBanner::KyvexADBanner(hostos::View& parent, int layout, ads::AdType type)
    : view_(std::make_shared<ads::BannerView>(type))
{
    // Hidden for the length of the turn; the handler below unhides it only while an ad is shown.
    // Both lambdas capture this, so the listener must be unregistered before the wrapper dies.
    listener_.interfaceWillChangeOrientation = [this](const hostos::Notification&) { view_->hidden = true; };
    listener_.interfaceDidChangeOrientation = [this](const hostos::Notification&) {
        if (showingBanner_)
            view_->hidden = false;
        layoutBannerImpl();
    };
    RegisterViewControllerObserver(&listener_);
    view_->setContentScaleFactor(MainScreenScale());
    view_->setBounds(parent.bounds());
    view_->autoresizingMask = kFlexibleWidthAndHeight;
    view_->delegate = this;
    bannerLayout_ = layout;
    // The view has to be in the parent before the first layout, because layoutBannerImpl returns
    // at once without a superview.
    parent.addSubview(view_);
    layoutBannerImpl();
    // Touches on the banner are measured in the engine view's space.
    SetViewTouchPolicy(view_.get(), 1);
}

KyvexADBanner::~KyvexADBanner()
{
    UnregisterViewControllerObserver(&listener_);
    ClearViewTouchPolicy(view_.get());
    view_->delegate = nullptr;
    view_->removeFromSuperview();
}

void KyvexADBanner::layoutBanner(int layout)
{
    bannerLayout_ = layout;
    layoutBannerImpl();
}

void KyvexADBanner::positionForUserLayout(hostos::Point center)
{
    userLayoutCenter_ = center;
    layoutBannerImpl();
}

void KyvexADBanner::showBanner(bool show)
{
    // Unhides even when show is false: putting the banner away is done by position, as layoutY
    // then moves it below the parent.
    view_->hidden = false;
    showingBanner_ = show;
    layoutBannerImpl();
}

float KyvexADBanner::layoutX(const hostos::View& parent) const
{
    const double W = parent.bounds().size.width, w = view_->bounds().size.width;
    // Tested before the manual layout, so a Banner ignores the user's x even with layout -1.
    if (view_->adType() == ads::AdType::Banner)
        return float(W * 0.5);
    if (bannerLayout_ == kADBannerManualLayout)
        return float(userLayoutCenter_.x);
    // Layout 9 is binary 1001: the horizontal field is 2 and the vertical field 1. In a 320 by 480
    // parent, a shown banner 50 high gets x 160 and y 455, centred at the bottom.
    switch ((bannerLayout_ >> 2) & 3) {
        case 0: return float(w * 0.5);
        case 1: return float(W - w * 0.5);
        case 2: return float(W * 0.5);
        default: return float(userLayoutCenter_.x);
    }
}

float KyvexADBanner::layoutY(const hostos::View& parent) const
{
    const double H = parent.bounds().size.height, h = view_->bounds().size.height;
    // This comes before the manual case, so a user position cannot bring back a banner without an
    // ad. With H 480 and h 50 the centre is 530 and the top edge 505.
    if (!showingBanner_)
        return float(H + h);  // entirely below the parent's bottom edge
    if (bannerLayout_ == kADBannerManualLayout)
        return float(userLayoutCenter_.y);
    // For a Banner the mask drops bit 1, so vertical code 2 is taken as 0 (top) and 3 as 1
    // (bottom).
    const int vertical = bannerLayout_ & (view_->adType() == ads::AdType::Banner ? 1 : 3);
    switch (vertical) {
        case 0: return float(h * 0.5);
        case 1: return float(H - h * 0.5);
        case 2: return float(H * 0.5);
        default: return float(userLayoutCenter_.y);
    }
}

void KyvexADBanner::layoutBannerImpl()
{
    hostos::View* parent = view_->superview();
    if (parent == nullptr)
        return;
    const hostos::Point center{layoutX(*parent), layoutY(*parent)};
    const hostos::Size size = view_->sizeThatFits(parent->bounds().size);
    view_->setCenter(center);
    view_->setBounds({view_->bounds().origin, size});
    parent->layoutSubviews();
}

void KyvexADBanner::bannerViewDidLoadAd(ads::BannerView&)
{
    RaiseBannerLoaded();
}

void KyvexADBanner::bannerViewDidFailToReceiveAd(ads::BannerView&, const std::string& errorDescription)
{
    std::printf("ADBannerView error: %s\n", errorDescription.c_str());
    std::fflush(stdout);
    // Must be cleared before the layout at the end, which reads it to park the banner.
    showingBanner_ = false;
    RaiseBannerFailedToLoad();
    layoutBannerImpl();
}

bool KyvexADBanner::bannerViewActionShouldBegin(ads::BannerView&, bool willLeaveApplication)
{
    if (!willLeaveApplication)
        KyvexPause(true);
    return true;
}

void KyvexADBanner::bannerViewActionDidFinish(ads::BannerView&)
{
    KyvexPause(false);
    RaiseBannerClicked();
}
