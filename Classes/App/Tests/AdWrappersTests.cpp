// The ad wrappers: banner layouts, events to the scripts through the host
// events, pausing around ad actions, and the interstitial's reloads.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/App/KyvexADBanner.h"
#include "Classes/App/KyvexInterstitialAd.h"
#include "Classes/UI/OrientationSupport.h"
#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/HostOS/Views/ViewController.h"
#include "Runtime/PlatformEngine/HostEvents/HostEventQueue.h"
#include "Kits/HostOS/Storage/SearchPaths.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/PlatformHost/HostEntryPoints.h"
#include "Runtime/Player/PlayerPause.h"

namespace {

// Global because the stub in SetUp captures nothing; holds the host events in the order they were
// delivered.
std::vector<HostEventMethod> gDelivered;

class AdWrappersTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
      gDelivered.clear();
      HostEventServices services;
      services.invokeStaticMethod = [](HostEventMethod m) { gDelivered.push_back(m); };
      SetHostEventServices(services);
      // Drains events an earlier test left queued; they reach the new stub, so the list is cleared
      // once more.
      ProcessHostEvents();
      gDelivered.clear();
      std::string error;
      // A failure here ends SetUp and skips the test body, but TearDown still runs; it therefore
      // has to check the build settings slot before using it.
      ASSERT_TRUE(hostos::setHomeFolder(home_.path(), error)) << error;
      // Pausing needs the build settings in place.
      BuildSettings::RegisterClass();
      auto* build = static_cast<BuildSettings*>(Object::CreateByClassID(BuildSettings::kClassID, 0, kMemBaseObject));
      build->ResetToDefaults();
      GetManagerContext().SetManager(kBuildSettingsSlot, build);
  }
  void TearDown() override
  {
      SetHostEventServices({});
      if (Object* build = GetManagerContext().GetManager(kBuildSettingsSlot)) {
          // The slot is emptied first, so it never points at a destroyed object.
          GetManagerContext().SetManager(kBuildSettingsSlot, nullptr);
          DestroyObjectByInstanceID(build->GetInstanceID());
      }
      // The pause state outlives the fixture, and a pause left on would reach the next test.
      ResetPlayerPauseState();
  }
  hostos_test::TempFolder home_;

  static std::shared_ptr<hostos::View> Parent(double w, double h)
  {
      auto parent = std::make_shared<hostos::View>();
      parent->setBounds(hostos::makeRect(0, 0, w, h));
      return parent;
  }
  static void Post(const char* name) { hostos::NotificationCenter::defaultCenter().post(name); }
};

// Expected centres follow from the ad's size. A banner 50 high in a parent 480 high sits at 455
// when on the bottom edge (480 - 25), at 25 on the top edge, and at 530 when hidden, wholly below
// the parent. A medium rectangle of 300 by 250 with layout 6 is against the right edge, 768 - 150
// = 618, and centred vertically at 1024 / 2 = 512. Under manual layout a banner takes only the y
// of the user's centre, and its x stays 160.
TEST_F(AdWrappersTest, BannerLayoutTable)
{
    struct Case {
        ads::AdType type;
        int layout;
        double W, H;
        bool show;
        hostos::Point userCenter;
        hostos::Point expected;
    } cases[] = {
        {ads::AdType::Banner, 1, 320, 480, false, {}, {160, 530}},
        {ads::AdType::Banner, 1, 320, 480, true, {}, {160, 455}},
        {ads::AdType::Banner, 0, 320, 480, true, {}, {160, 25}},
        {ads::AdType::Banner, 3, 320, 480, true, {}, {160, 455}},  // only bit 0 counts for a banner
        {ads::AdType::MediumRectangle, 6, 768, 1024, true, {}, {618, 512}},
        {ads::AdType::MediumRectangle, 0, 768, 1024, true, {}, {150, 125}},
        {ads::AdType::MediumRectangle, 15, 768, 1024, true, {40, 70}, {40, 70}},
        {ads::AdType::Banner, kADBannerManualLayout, 320, 480, true, {10, 200}, {160, 200}},
        {ads::AdType::MediumRectangle, kADBannerManualLayout, 768, 1024, true, {10, 200}, {10, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        auto parent = Parent(c.W, c.H);
        KyvexADBanner banner(*parent, c.layout, c.type);
        banner.positionForUserLayout(c.userCenter);  // lays out again at the ad's own size
        banner.showBanner(c.show);
        EXPECT_EQ(c.expected, banner.view().center());
        EXPECT_EQ(banner.view().superview(), parent.get());
    }
}

TEST_F(AdWrappersTest, BannerActionInsideTheAppPausesUntilItFinishesThenReportsOneClick)
{
    auto parent = Parent(320, 480);
    KyvexADBanner banner(*parent, 1);
    // Stands between the view and the banner, forwarding the callbacks, because the pause begins
    // and ends inside one simulateAction call and cannot be seen from outside.
    struct PauseProbe : ads::BannerViewDelegate {
        KyvexADBanner* banner;
        bool pausedDuring = false;
        void bannerViewDidLoadAd(ads::BannerView& v) override { banner->bannerViewDidLoadAd(v); }
        void bannerViewDidFailToReceiveAd(ads::BannerView& v, const std::string& e) override
        {
            banner->bannerViewDidFailToReceiveAd(v, e);
        }
        bool bannerViewActionShouldBegin(ads::BannerView& v, bool leave) override
        {
            bool answer = banner->bannerViewActionShouldBegin(v, leave);
            // Read after the banner has handled the callback, as that is what pauses.
            pausedDuring = KyvexIsPaused();
            return answer;
        }
        void bannerViewActionDidFinish(ads::BannerView& v) override { banner->bannerViewActionDidFinish(v); }
    } probe;
    probe.banner = &banner;
    banner.view().delegate = &probe;
    banner.view().simulateAction(false);
    EXPECT_TRUE(probe.pausedDuring);
    EXPECT_FALSE(KyvexIsPaused());
    EXPECT_TRUE(gDelivered.empty());  // not before the drain
    ProcessHostEvents();
    // The second drain shows that the click is delivered once and does not stay queued.
    ProcessHostEvents();
    EXPECT_EQ(std::vector<HostEventMethod>{kFireBannerWasClicked}, gDelivered);

    gDelivered.clear();
    banner.view().simulateAction(true);  // leaves the app: no pause
    // The second action overwrote the earlier true, so this is a fresh reading.
    EXPECT_FALSE(probe.pausedDuring);
    // The probe is destroyed before the banner, being declared after it, so the view must stop
    // pointing at it.
    banner.view().delegate = &banner;
}

TEST_F(AdWrappersTest, BannerLoadErrorPrintsHidesBelowAndReports)
{
    auto parent = Parent(320, 480);
    KyvexADBanner banner(*parent, 0);
    banner.showBanner(true);
    banner.view().simulateAdLoaded();
    testing::internal::CaptureStdout();
    banner.view().simulateLoadError("no inventory");
    EXPECT_EQ("ADBannerView error: no inventory\n", testing::internal::GetCapturedStdout());
    EXPECT_FALSE(banner.adVisible());
    // Layout 0 places the banner at the top, yet a hidden one still goes below the parent: 480 +
    // 50 = 530.
    EXPECT_EQ((hostos::Point{160, 530}), banner.view().center());
    ProcessHostEvents();
    // Both events waited for this one drain and come out in the order raised.
    EXPECT_EQ((std::vector<HostEventMethod>{kFireBannerWasLoaded, kFireBannerFailedToLoad}), gDelivered);
}

TEST_F(AdWrappersTest, BannerHidesDuringARotationAndReturnsWhenShowing)
{
    auto parent = Parent(320, 480);
    KyvexADBanner banner(*parent, 0);
    banner.showBanner(true);
    Post(kKyvexInterfaceWillChangeOrientation);
    EXPECT_TRUE(banner.view().hidden);
    // Moved away on purpose, so that the centre checked below can only come from a new layout.
    banner.view().setCenter({0, 0});
    Post(kKyvexInterfaceDidChangeOrientation);
    EXPECT_FALSE(banner.view().hidden);
    EXPECT_EQ((hostos::Point{160, 25}), banner.view().center());  // laid out again
}

TEST_F(AdWrappersTest, BannerTouchPolicyGoesWithTheBanner)
{
    auto parent = Parent(320, 480);
    std::weak_ptr<hostos::View> view;
    {
        KyvexADBanner banner(*parent, 1);
        view = banner.view().shared_from_this();
        EXPECT_TRUE(parent->subviews().size() == 1);
    }
    // Neither the parent nor the touch policy keeps the view once the banner is gone.
    EXPECT_TRUE(parent->subviews().empty());
    EXPECT_TRUE(view.expired());
}

TEST_F(AdWrappersTest, InterstitialLoadErrorReloadsEvenWithoutAutoReload)
{
    // The null controller is never used: show() below runs when there is no ad to present.
    KyvexInterstitialAd ad(nullptr, false);
    ads::InterstitialAd* first = ad.view();
    ASSERT_NE(nullptr, first);
    first->simulateAdLoaded();
    ProcessHostEvents();
    EXPECT_EQ(std::vector<HostEventMethod>{kFireInterstitialWasLoaded}, gDelivered);
    testing::internal::CaptureStdout();
    first->simulateLoadError("timed out");
    EXPECT_EQ("ADInterstitialAd error: timed out\n", testing::internal::GetCapturedStdout());
    // The failure destroyed the ad that first points to, so the replacement is read from view();
    // being new, it is not loaded.
    ASSERT_NE(nullptr, ad.view());
    EXPECT_FALSE(ad.view()->isLoaded());
    // An unload without auto-reload leaves no ad; show still sets the state.
    ad.view()->simulateUnload();
    EXPECT_EQ(nullptr, ad.view());
    ad.show();
    EXPECT_EQ(KyvexInterstitialAd::kPresenting, KyvexInterstitialAd::presentingState());
    Post(kKyvexViewWillAppear);  // not hidden yet: nothing changes
    EXPECT_EQ(KyvexInterstitialAd::kPresenting, KyvexInterstitialAd::presentingState());
    // Takes the state through hidden back to idle. It is shared by the process, so leaving it at
    // presenting would make the next interstitial test pause on its first post.
    Post(kKyvexViewDidDisappear);
    Post(kKyvexViewWillAppear);
    EXPECT_EQ(KyvexInterstitialAd::kIdle, KyvexInterstitialAd::presentingState());
}

TEST_F(AdWrappersTest, InterstitialPausesWhileItsPresenterIsHidden)
{
    auto controller = std::make_shared<hostos::ViewController>();
    KyvexInterstitialAd ad(controller.get(), true);
    Post(kKyvexViewDidDisappear);  // nothing presented: no pause
    EXPECT_FALSE(KyvexIsPaused());
    ad.show();
    EXPECT_EQ(controller.get(), ad.view()->presentedFrom());
    Post(kKyvexViewDidDisappear);
    EXPECT_TRUE(KyvexIsPaused());
    EXPECT_EQ(KyvexInterstitialAd::kPresenterHidden, KyvexInterstitialAd::presentingState());
    Post(kKyvexViewWillAppear);
    EXPECT_FALSE(KyvexIsPaused());
    EXPECT_EQ(KyvexInterstitialAd::kIdle, KyvexInterstitialAd::presentingState());
    ads::InterstitialAd* before = ad.view();
    before->simulateAction(false);  // auto-reload: a fresh ad
    // Compared with null only, since a new ad may get the address of the one just freed.
    ASSERT_NE(nullptr, ad.view());
}

}  // namespace
