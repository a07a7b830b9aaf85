/*
 * Checks the size for both ad types and the order of the delegate calls, with a recording delegate
 * that appends each call to one string, compared whole at the end.
 */
#include "Kits/Ads/BannerView.h"

#include <gtest/gtest.h>

namespace {

struct Recorder : ads::BannerViewDelegate {
    std::string log;
    // The answer to an action request; the test flips it to refuse the second one.
    bool allow = true;
    void bannerViewDidLoadAd(ads::BannerView&) override { log += "loaded;"; }
    void bannerViewDidFailToReceiveAd(ads::BannerView&, const std::string& e) override { log += "failed " + e + ";"; }
    bool bannerViewActionShouldBegin(ads::BannerView&, bool leave) override
    {
        log += leave ? "begin leave;" : "begin stay;";
        return allow;
    }
    void bannerViewActionDidFinish(ads::BannerView&) override { log += "finished;"; }
};

TEST(BannerView, SizesFollowTheAdType)
{
    EXPECT_EQ((hostos::Size{320, 50}), ads::BannerView(ads::AdType::Banner).sizeThatFits({320, 480}));
    EXPECT_EQ((hostos::Size{300, 250}), ads::BannerView(ads::AdType::MediumRectangle).sizeThatFits({768, 1024}));
}

TEST(BannerView, DriversReachTheDelegateAndARefusedActionDoesNotFinish)
{
    ads::BannerView banner(ads::AdType::Banner);
    banner.simulateAdLoaded();  // no delegate: nothing happens
    Recorder recorder;
    banner.delegate = &recorder;
    banner.simulateAdLoaded();
    banner.simulateLoadError("no fill");
    banner.simulateAction(false);
    // From here an action is refused, so the log gains "begin leave;" with no "finished;" after
    // it.
    recorder.allow = false;
    banner.simulateAction(true);
    EXPECT_EQ("loaded;failed no fill;begin stay;finished;begin leave;", recorder.log);
}

}  // namespace
