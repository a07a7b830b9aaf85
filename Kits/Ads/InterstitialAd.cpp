/*
 * Plays an ad's events by hand: load, failure and unload set the loaded flag, then tell the
 * delegate if there is one.
 */
#include "Kits/Ads/InterstitialAd.h"

namespace ads {

void InterstitialAd::simulateAdLoaded()
{
    // Set before the call, so a delegate asking isLoaded() inside it sees true.
    loaded_ = true;
    if (delegate) delegate->interstitialAdDidLoad(*this);
}

void InterstitialAd::simulateLoadError(const std::string& errorDescription)
{
    loaded_ = false;
    if (delegate) delegate->interstitialAdDidFail(*this, errorDescription);
}

void InterstitialAd::simulateUnload()
{
    loaded_ = false;
    if (delegate) delegate->interstitialAdDidUnload(*this);
}

void InterstitialAd::simulateAction(bool willLeaveApplication)
{
    if (delegate && delegate->interstitialAdActionShouldBegin(*this, willLeaveApplication))
        delegate->interstitialAdActionDidFinish(*this);
}

}  // namespace ads
