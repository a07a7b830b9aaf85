/*
 * Sizes a banner from its type alone and passes each simulated event straight to the delegate,
 * keeping no record of it.
 */
#include "Kits/Ads/BannerView.h"

namespace ads {

hostos::Size BannerView::sizeThatFits(hostos::Size size) const
{
    if (type_ == AdType::MediumRectangle) return {300, 250};
    // The offered height is ignored: 320 x 480 gives 320 x 50.
    return {size.width, 50};
}

void BannerView::simulateAdLoaded()
{
    if (delegate) delegate->bannerViewDidLoadAd(*this);
}

void BannerView::simulateLoadError(const std::string& errorDescription)
{
    if (delegate) delegate->bannerViewDidFailToReceiveAd(*this, errorDescription);
}

void BannerView::simulateAction(bool willLeaveApplication)
{
    if (delegate && delegate->bannerViewActionShouldBegin(*this, willLeaveApplication))
        delegate->bannerViewActionDidFinish(*this);
}

}  // namespace ads
