// The application controller on the headless device without the engine:
// the rendering-API choice, display-link pacing, the present gate, the
// orientation of the root controller, the URL notification and the start
// scheduled by the first activation.
#include <gtest/gtest.h>

#include <filesystem>

#include "Classes/App/HostShell.h"
#include "Classes/App/KyvexAppController.h"
#include "Classes/Kyvex/HostRendering.h"
#include "Classes/Kyvex/KyvexView.h"
#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/HostOS/Device/TestDriver.h"
#include "Kits/HostOS/Network/Url.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/PlatformEngine/Input/TouchInput.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"

namespace
{
class AppControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Driver = std::make_unique<hostos::TestDriver>(hostos::DeviceProfile{}, m_Home.path());
        hostos::Bundle::setMainBundle(std::make_shared<hostos::Bundle>(m_Home.path()));
        ResetHost();
        m_Controller = std::make_shared<KyvexAppController>();
        m_Driver->start(m_Controller);
    }
    void TearDown() override
    {
        m_Driver.reset();
        m_Controller.reset();
        ResetHost();
    }
    static void ResetHost()
    {
        HostRenderingState& host = GetHostRenderingState();
        host.api = 0;
        host.engineContext.reset();
        host.engineReady = host.renderingInited = host.skipPresent = false;
        GetAppActivityFlags() = {};
        SetSystemVersionFlags("8.2");
        SetPresentedFrameFolder("");
        ResetScreenState();
        SetAllowedOrientationsChangedHook(nullptr);
    }
    KyvexAppController& Controller() { return *m_Controller; }

    hostos_test::TempFolder m_Home;
    std::unique_ptr<hostos::TestDriver> m_Driver;
    std::shared_ptr<KyvexAppController> m_Controller;
};

using AppControllerDeathTest = AppControllerTest;
}  // namespace

TEST_F(AppControllerTest, RenderingAPIChoice)
{
    struct Case
    {
        const char* version;
        std::vector<int> preferred;
        int api, metalLoads;
    } cases[] = {
        {"7.1", {4, 3, 2}, apiOpenGLES3, 0},  // Metal needs 8.0: not even loaded
        {"6.1", {4, 3, 2}, apiOpenGLES2, 0},  // ES3 needs 7.0
        {"8.2", {4, 3, 2}, apiOpenGLES3, 1},  // no Metal here: loaded, no device, next entry
        {"8.2", {2, 3}, apiOpenGLES2, 0},
        {"8.2", {5, 9}, 0, 0},                // nothing usable: the API stays unchosen
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        ResetHost();
        SetSystemVersionFlags(c.version);
        KyvexAppController controller;
        controller.selectRenderingAPIFrom(c.preferred);
        EXPECT_EQ(KyvexSelectedRenderingAPI(), c.api);
        EXPECT_EQ(controller.metalFrameworkLoads(), c.metalLoads);
        EXPECT_EQ(GetMainEAGLContext() != nullptr, c.api == apiOpenGLES2 || c.api == apiOpenGLES3);
    }
}

TEST_F(AppControllerDeathTest, ChoosingTheAPITwiceOrReadingItTooEarlyStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Controller().renderingAPI(),
                 "\\[KyvexAppController renderingAPI\\] called before \\[KyvexAppController selectRenderingApi\\]");
    Controller().selectRenderingAPIFrom({2});
    EXPECT_DEATH(Controller().selectRenderingAPIFrom({2}), "\\[KyvexAppController selectRenderingApi\\] called twice");
}

TEST_F(AppControllerTest, DisplayLinkPacing)
{
    // No target frame rate (-1): 30 frames per second, every second tick.
    Controller().createDisplayLink();
    hostos::DisplayLink& link = *Controller().displayLink();
    EXPECT_EQ(link.frameInterval(), 2);
    const int changes[][2] = {{45, 1}, {20, 3}, {60, 1}, {0, 1}, {-5, 1}, {120, 1}};
    for (const auto& change : changes)
    {
        Controller().callbackFramerateChange(change[0]);
        EXPECT_EQ(link.frameInterval(), change[1]) << change[0];
    }

    // While inactive a tick pauses the link for the frame, then resumes it
    // without producing one.
    GetAppActivityFlags().didResignActive = true;
    link.step(1);
    EXPECT_TRUE(link.paused()) << "paused while the frame is pending";
    hostos::RunLoop::main().runOnce(0);
    EXPECT_FALSE(link.paused());
    EXPECT_EQ(Controller().repaintedFrames(), 0);
}

TEST_F(AppControllerTest, PresentIsSwallowedDuringTheFirstFrameAndWhileInactive)
{
    SetPresentedFrameFolder(m_Home.path());
    GetHostRenderingState().skipPresent = true;
    Controller().callbackPresent();
    GetHostRenderingState().skipPresent = false;
    GetAppActivityFlags().didResignActive = true;
    Controller().callbackPresent();
    EXPECT_FALSE(std::filesystem::exists(m_Home.file("frame-0001.png")));
}

TEST_F(AppControllerTest, RootControllerFollowsTheRequestedOrientation)
{
    Controller().selectRenderingAPIFrom({3});
    Controller().createWindowAndMainDisplay();
    ScreenManagerIPhone screen;
    screen.RequestOrientation(1);
    Controller().createUI();
    EXPECT_EQ(Controller().rootViewController()->className(), "KyvexPortraitOnlyViewController");
    EXPECT_EQ(Controller().interfaceOrientation(), 1);

    // Landscape left is the interface's landscape right.
    screen.RequestOrientation(3);
    Controller().checkOrientationRequest();
    hostos::ViewController* landscape = Controller().rootViewController();
    EXPECT_EQ(landscape->className(), "KyvexLandscapeRightOnlyViewController");
    EXPECT_EQ(int(m_Driver->application().statusBarOrientation()), 3);
    EXPECT_EQ(Controller().interfaceOrientation(), 3);
    // The headless view keeps its portrait bounds, so later layouts report
    // portrait again: the interface is turned directly from here on.
    Controller().orientInterface(3);
    EXPECT_EQ(Controller().rootViewController(), landscape) << "a repeated orientation changes nothing";
    Controller().orientInterface(7);
    EXPECT_EQ(Controller().rootViewController(), landscape) << "an orientation outside 1 to 4 changes nothing";

    screen.RequestOrientation(5);
    Controller().checkOrientationRequest();
    hostos::ViewController* autorotating = Controller().rootViewController();
    EXPECT_EQ(autorotating->className(), "KyvexDefaultViewController");
    EXPECT_EQ(m_Driver->application().keyWindow()->rootViewController(), autorotating);
    Controller().checkOrientationRequest();
    EXPECT_EQ(Controller().rootViewController(), autorotating);

    // From the autorotating controller the same orientation number still switches.
    Controller().orientInterface(Controller().interfaceOrientation());
    EXPECT_NE(Controller().rootViewController(), autorotating);
    Controller().orientInterface(3);
    EXPECT_EQ(Controller().rootViewController(), landscape) << "the locked controller is kept and reused";
}

TEST_F(AppControllerTest, ShownGameViewReportsItsOrientationToTheScreen)
{
    // The headless phone starts upright, whether the content autorotates (5)
    // or is locked to portrait (1).
    for (const int requested : {5, 1})
    {
        ResetHost();
        auto controller = std::make_shared<KyvexAppController>();
        m_Driver->start(controller);
        controller->selectRenderingAPIFrom({3});
        controller->createWindowAndMainDisplay();
        ScreenManagerIPhone screen;
        screen.RequestOrientation(requested);
        controller->createUI();
        controller->showGameUI();
        EXPECT_EQ(screen.GetScreenOrientation(), 1) << "requested " << requested;
        EXPECT_EQ(screen.GetWidth(), 320);
        EXPECT_EQ(screen.GetHeight(), 480);
    }
}

// Allowing, from a script, the orientation the device is already held in
// turns the interface to it without waiting for the device to turn again.
TEST_F(AppControllerTest, AllowingTheHeldOrientationTurnsTheGameView)
{
    Controller().selectRenderingAPIFrom({3});
    Controller().createWindowAndMainDisplay();
    RegisterScreenManagerIPhone();
    InitScreenManager();
    ScreenManager& screen = GetScreenManager();
    screen.RequestOrientation(5);
    screen.SetAllowedOrientation(0, true);  // portrait only
    Controller().createUI();
    Controller().showGameUI();
    hostos::ViewController* root = Controller().rootViewController();
    ASSERT_EQ(root->className(), "KyvexDefaultViewController");
    EXPECT_FALSE(m_Driver->rotate(hostos::InterfaceOrientation::LandscapeRight)) << "not allowed yet";
    EXPECT_EQ(root->interfaceOrientation(), hostos::InterfaceOrientation::Portrait);

    screen.SetAllowedOrientation(2, true);  // the engine's landscape left, the system's landscape right
    EXPECT_EQ(root->interfaceOrientation(), hostos::InterfaceOrientation::LandscapeRight);
    ReleaseScreenManager();
}

TEST_F(AppControllerTest, OpenURLWithoutASourcePostsOnlyTheURLAndTheAnnotation)
{
    hostos::Dictionary received;
    auto observer = hostos::NotificationCenter::defaultCenter().addObserver(
        kKyvexOnOpenURL, nullptr,
        [&](const hostos::Notification& n) { received = std::any_cast<hostos::Dictionary>(n.userInfo); });
    auto url = hostos::Url::parse("kyvex://open?item=7");
    ASSERT_TRUE(url);
    EXPECT_TRUE(m_Driver->application().openURL(*url, std::nullopt, std::string("note")));
    hostos::NotificationCenter::defaultCenter().removeObserver(observer);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(std::any_cast<hostos::Url>(received.at("url")).absoluteString(), "kyvex://open?item=7");
    EXPECT_EQ(std::any_cast<std::string>(received.at("annotation")), "note");
}

TEST_F(AppControllerTest, ActivationsBeforeTheEngineIsReadyScheduleOneStart)
{
    hostos::Application& app = m_Driver->application();
    m_Controller->didBecomeActive(app);
    m_Controller->willResignActive(app);
    EXPECT_TRUE(GetAppActivityFlags().didResignActive);
    EXPECT_EQ(Controller().snapshotView(), nullptr) << "no snapshot before the engine is ready";
    m_Controller->didBecomeActive(app);
    EXPECT_FALSE(GetAppActivityFlags().didResignActive);
    EXPECT_TRUE(GetAppActivityFlags().startScheduled);
    // The scheduled start finds no controller once the application is gone.
    m_Driver->start(nullptr);
    EXPECT_EQ(hostos::RunLoop::main().runOnce(0), 1);
}

// A view laid over the engine that hands its touches to the engine, as the ad
// banner's does; measured in the engine view's space, its touches land where
// the engine draws them.
TEST_F(AppControllerTest, TouchesOnAViewOverTheEngineAreMeasuredInTheEngineView)
{
    struct OverlayView : hostos::View
    {
        using hostos::View::View;
        void touchesBegan(const hostos::TouchSet& t, const hostos::Event& e) override { OnTouchesBegan(t, e); }
    };
    Controller().selectRenderingAPIFrom({3});
    Controller().createWindowAndMainDisplay();
    ScreenManagerIPhone screen;
    screen.RequestOrientation(1);
    Controller().createUI();
    Controller().showGameUI();
    auto overlay = std::make_shared<OverlayView>(hostos::makeRect(0, 100, 320, 50));
    Controller().kyvexView()->addSubview(overlay);
    SetViewTouchPolicy(overlay.get(), 1);
    InitializeInputLayer();

    m_Driver->touch(1, hostos::TouchPhase::Began, {100, 125});
    UpdateTouchesForFrame();
    KyvexEngine::Touch touch{};
    ASSERT_TRUE(GetTouch(0, touch));
    EXPECT_EQ(touch.rawPosition[1], 125.0f) << "in the engine view's space, not the overlay's";
    ClearViewTouchPolicy(overlay.get());
    ResetTouches();
}

// A start orientation the settings do not name requests nothing: the
// interface starts upright instead of stopping for want of a controller.
TEST_F(AppControllerTest, WithoutARequestedOrientationTheInterfaceStartsUpright)
{
    Controller().selectRenderingAPIFrom({3});
    Controller().createWindowAndMainDisplay();
    ScreenManagerIPhone screen;
    Controller().createUI();
    ASSERT_NE(Controller().rootViewController(), nullptr);
    EXPECT_EQ(Controller().rootViewController()->className(), "KyvexPortraitOnlyViewController");
    EXPECT_EQ(Controller().interfaceOrientation(), 1);
    Controller().showGameUI();
    EXPECT_EQ(screen.GetScreenOrientation(), 1);
    EXPECT_EQ(screen.GetWidth(), 320);
    EXPECT_EQ(screen.GetHeight(), 480);
}
