/*
 * Owns one interstitial ad at a time, replaces or drops it as the ad's callbacks report failure,
 * unload or a finished action, and pauses the player while a presented ad covers the engine's
 * view. show() moves the shared state to presenting; the view controller's disappearance then
 * pauses and marks it hidden, and its reappearance resumes and returns it to idle. That state
 * belongs to the process, not to one wrapper.
 */
#include "Classes/App/KyvexInterstitialAd.h"

#include <cstdio>

#include "Runtime/PlatformEngine/HostEvents/HostEventQueue.h"
#include "Runtime/PlatformHost/HostEntryPoints.h"

namespace {

KyvexInterstitialAd::PresentingState gPresentingState = KyvexInterstitialAd::kIdle;

}  // namespace

KyvexInterstitialAd::PresentingState KyvexInterstitialAd::presentingState()
{
    return gPresentingState;
}

KyvexInterstitialAd::KyvexInterstitialAd(hostos::ViewController* controller, bool autoReload)
    : presentController_(controller), autoReload_(autoReload)
{
    listener_.viewDidDisappear = [](const hostos::Notification&) {
        // With two wrappers alive both listeners hear this, but the first moves the state on, so
        // the second returns here.
        if (gPresentingState != kPresenting)
            return;
        KyvexPause(true);
        gPresentingState = kPresenterHidden;
    };
    listener_.viewWillAppear = [](const hostos::Notification&) {
        // An appearance that follows no ad must not undo a pause made elsewhere.
        if (gPresentingState != kPresenterHidden)
            return;
        KyvexPause(false);
        gPresentingState = kIdle;
    };
    RegisterViewControllerObserver(&listener_);
    reloadAD();
}

KyvexInterstitialAd::~KyvexInterstitialAd()
{
    UnregisterViewControllerObserver(&listener_);
    unloadAD();
}

void KyvexInterstitialAd::show()
{
    gPresentingState = kPresenting;
    if (view_)
        view_->presentFromViewController(presentController_);
}

void KyvexInterstitialAd::unloadAD()
{
    // Cleared before the ad is destroyed, so its teardown cannot call back into this wrapper.
    if (view_)
        view_->delegate = nullptr;
    view_.reset();
}

void KyvexInterstitialAd::reloadAD()
{
    unloadAD();
    view_ = std::make_unique<ads::InterstitialAd>();
    view_->delegate = this;
}

void KyvexInterstitialAd::reloadOrUnload()
{
    if (autoReload_)
        reloadAD();
    else
        unloadAD();
}

void KyvexInterstitialAd::interstitialAdDidLoad(ads::InterstitialAd&)
{
    RaiseInterstitialLoaded();
}

void KyvexInterstitialAd::interstitialAdDidFail(ads::InterstitialAd&, const std::string& errorDescription)
{
    std::printf("ADInterstitialAd error: %s\n", errorDescription.c_str());
    std::fflush(stdout);
    reloadAD();  // whatever the auto-reload choice says
}

void KyvexInterstitialAd::interstitialAdDidUnload(ads::InterstitialAd&)
{
    reloadOrUnload();
}

bool KyvexInterstitialAd::interstitialAdActionShouldBegin(ads::InterstitialAd&, bool)
{
    return true;
}

void KyvexInterstitialAd::interstitialAdActionDidFinish(ads::InterstitialAd&)
{
    reloadOrUnload();
}
