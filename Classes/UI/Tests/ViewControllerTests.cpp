// The view controllers: rotation handlers before and from system 8, the
// appear/disappear notifications, the locked controllers' orientation
// report and the autorotating controller's orientations.
#include <gtest/gtest.h>

#include <numbers>

#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/Tests/UITestSupport.h"
#include "Classes/UI/ViewControllers.h"
#include "Runtime/PlatformEngine/Keyboard/OnScreenKeyboard.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"

namespace
{
using ui_test::Trace;

// The autorotating controller, noting when the platform's own handling runs.
class RecordingDefaultController : public KyvexDefaultViewController
{
public:
    // Writes to the fixture's own trace, so its entries line up in order with those of the app
    // controller and the view. The trace must outlive the controller.
    explicit RecordingDefaultController(Trace& trace) : m_Trace(trace) {}
    // Stands for the handling the class would inherit. The installed rotation handlers do their
    // own work first and then pass the call on, and the entries show at which point.
    void willRotateToInterfaceOrientation(hostos::InterfaceOrientation, double) override
    {
        m_Trace.push_back("inherited will-rotate");
    }
    void didRotateFromInterfaceOrientation(hostos::InterfaceOrientation) override
    {
        m_Trace.push_back("inherited did-rotate");
    }
    void viewWillTransitionToSize(hostos::Size, hostos::TransitionCoordinator&) override
    {
        m_Trace.push_back("inherited will-transition");
    }

private:
    Trace& m_Trace;
};

// Autorotation requested, allowed for the screen orientations given as
// indices 0 to 3 of the screen manager's set.
class ViewControllersTest : public ui_test::HostUITest
{
protected:
    explicit ViewControllersTest(const std::string& profile = "model = iPhone7,2\nscreen = 320x480@2\n")
        : ui_test::HostUITest(profile)
    {
        // State left by an earlier test is dropped before the screen manager is registered and
        // initialized, and autorotation is requested only once the manager exists.
        ResetScreenState();
        RegisterScreenManagerIPhone();
        InitScreenManager();
        GetScreenManager().RequestOrientation(ScreenManager::kAutoRotation);
        // Made after the device has booted, because the controller picks its rotation handlers by
        // the system version it finds.
        controller = std::make_shared<RecordingDefaultController>(app.trace);
        controller->setView(std::make_shared<ui_test::LayoutRecordingView>(window->bounds(), app.trace));
        // The app controller hands this out as its root, which is the object the posted
        // notifications are expected to carry.
        app.root = controller;
    }
    // Runs before the base destructor, so the app controller is still installed while the screen
    // manager is released.
    ~ViewControllersTest() override
    {
        ReleaseScreenManager();
        ResetScreenState();
    }

    // Only adds orientations: Allow({0}) followed by Allow({2}) leaves both allowed. Index 2 is
    // the engine's landscape left, which the system counts as landscape right.
    void Allow(std::initializer_list<int> orientations)
    {
        for (int o : orientations)
            GetScreenManager().SetAllowedOrientation(o, true);
    }

    void OpenKeyboard()
    {
        RegisterKeyboardHost();
        PrepareKeyboard(0, 1, false, false, 0, "typed", "");
        ShowKeyboard();
        ASSERT_TRUE(IsKeyboardActive());
    }

    std::shared_ptr<RecordingDefaultController> controller;
};

TEST_F(ViewControllersTest, ATransitionToASupportedOrientationInformsKeyboardControllerAndView)
{
    Allow({0, 1, 2, 3});
    OpenKeyboard();
    // Drops what opening the keyboard may have noted, so that the trace below holds the transition
    // alone.
    app.trace.clear();
    hostos::TransitionCoordinator coordinator(hostos::AffineTransform::rotation(std::numbers::pi / 2), 0.3);
    controller->sendWillTransition({480, 320}, coordinator);
    // The keyboard is marked as rotating before the app controller hears of the change, and the
    // inherited handler runs last. The quarter turn takes orientation 1 to 3.
    EXPECT_EQ(app.trace, (Trace{"willChangeTo 3, keyboard rotating", "inherited will-transition"}));
    EXPECT_EQ(KeyboardDelegate::Existing()->editView()->superview(), nullptr);  // the input left for the turn

    app.trace.clear();
    coordinator.runCompletions();
    // Completion lays the view out before the app controller is told. The keyboard is still marked
    // as rotating during that call, and the mark is gone once the completions have run.
    EXPECT_EQ(app.trace, (Trace{"layout", "didChangeFrom 1, keyboard rotating"}));
    EXPECT_FALSE(KeyboardDelegate::Existing()->rotating());
    EXPECT_EQ(KeyboardDelegate::Existing()->editView()->superview(), app.engine.get());
    EXPECT_TRUE(IsKeyboardActive());
    // Taking the input away for the turn must not look like the user finishing. The request stays
    // active and done stays false the whole way.
    EXPECT_FALSE(IsKeyboardDone());
    // This fixture's destructor does not touch the keyboard, so the test closes it itself.
    HideKeyboard();
}

// A turn to an orientation the engine does not allow is dropped whole: no call to the app
// controller, no layout, no notification, and not even the inherited handler.
TEST_F(ViewControllersTest, ATransitionToAnUnsupportedOrientationChangesNothing)
{
    Allow({0});  // portrait only
    std::vector<std::string> posted;
    const hostos::ObserverId id = hostos::NotificationCenter::defaultCenter().addObserver(
        "", nullptr, [&](const hostos::Notification& n) { posted.push_back(n.name); });
    hostos::TransitionCoordinator coordinator(hostos::AffineTransform::rotation(std::numbers::pi / 2), 0.3);
    controller->sendWillTransition({480, 320}, coordinator);
    coordinator.runCompletions();
    hostos::NotificationCenter::defaultCenter().removeObserver(id);
    // The streamed front() is evaluated only when the check fails, and then the trace has at least
    // one entry.
    EXPECT_TRUE(app.trace.empty()) << app.trace.front();
    EXPECT_TRUE(posted.empty());
}

TEST_F(ViewControllersTest, TheAutorotatingControllerAllowsWhatTheEngineAllows)
{
    Allow({0, 2});  // portrait and the engine's landscape left (the system's landscape right)
    // Portrait is 1 shifted left by 1 and the system's landscape right is 1 shifted left by 3,
    // which gives 2 + 8.
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 2u + 8u);
    EXPECT_TRUE(controller->shouldAutorotate());

    // Asked after a script locked the orientation, before the repaint swaps
    // the controller: the orientation it shows now.
    GetScreenManager().RequestOrientation(1);
    // Set to something other than the orientation just requested, so the two can be told apart.
    // The mask of 16 is that of the shown landscape left, not the 2 of the requested portrait.
    controller->setInterfaceOrientation(hostos::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 16u);
}

// The callbacks are called directly, with no window involved. Each must post exactly one
// notification, in the order of the calls.
TEST_F(ViewControllersTest, AppearCallbacksPostWithTheRootControllerAsObject)
{
    std::vector<std::pair<std::string, const void*>> posted;
    const hostos::ObserverId id = hostos::NotificationCenter::defaultCenter().addObserver(
        "", nullptr, [&](const hostos::Notification& n) { posted.emplace_back(n.name, n.object); });
    controller->viewWillAppear(false);
    controller->viewDidAppear(false);
    controller->viewWillDisappear(false);
    controller->viewDidDisappear(false);
    hostos::NotificationCenter::defaultCenter().removeObserver(id);
    const void* root = controller.get();
    EXPECT_EQ(posted, (std::vector<std::pair<std::string, const void*>>{{kKyvexViewWillAppear, root},
                                                                         {kKyvexViewDidAppear, root},
                                                                         {kKyvexViewWillDisappear, root},
                                                                         {kKyvexViewDidDisappear, root}}));
}

// The mask is 1 shifted left by the reported orientation: 4 gives 16 for landscape left and 3
// gives 8 for landscape right. The report comes from viewWillAppear, before the view is on screen.
TEST_F(ViewControllersTest, LockedControllersReportTheirOrientationBeforeAppearing)
{
    struct Case
    {
        std::shared_ptr<KyvexViewControllerBase> controller;
        unsigned mask;
        const char* report;
    } cases[] = {
        {std::make_shared<KyvexPortraitOnlyViewController>(), 2, "updateAppOrientation 1"},
        {std::make_shared<KyvexPortraitUpsideDownOnlyViewController>(), 4, "updateAppOrientation 2"},
        {std::make_shared<KyvexLandscapeLeftOnlyViewController>(), 16, "updateAppOrientation 4"},
        {std::make_shared<KyvexLandscapeRightOnlyViewController>(), 8, "updateAppOrientation 3"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each controller, so that the comparison also catches a second report.
        app.trace.clear();
        EXPECT_EQ(c.controller->supportedInterfaceOrientations(), c.mask);
        c.controller->viewWillAppear(false);
        EXPECT_EQ(app.trace, (Trace{c.report}));
    }
}

// Unlike the tests that send the transition by hand, this one turns the device and lets the
// window's root controller receive it. Only the first entry and the presence of the last report
// are checked, so other entries may come between.
TEST_F(ViewControllersTest, RotatingTheDeviceRunsTheHandlerThroughTheSystem)
{
    Allow({0, 1, 2, 3});
    window->setRootViewController(controller);
    app.trace.clear();
    EXPECT_TRUE(driver.rotate(hostos::InterfaceOrientation::LandscapeRight));
    ASSERT_FALSE(app.trace.empty());
    EXPECT_EQ(app.trace.front(), "willChangeTo 3, keyboard still");
    EXPECT_NE(std::find(app.trace.begin(), app.trace.end(), "didChangeFrom 1, keyboard still"), app.trace.end());
}

TEST_F(ViewControllersTest, AllowingTheDevicesOrientationTurnsTheInterface)
{
    // Installs the hook that reacts when the set of allowed orientations changes. It is what lets
    // the later Allow({2}) turn the interface without a new device rotation.
    InstallOrientationSupport();
    Allow({0});
    window->setRootViewController(controller);
    // The turn is refused, but the device stays in landscape. The interface catches up as soon as
    // that orientation becomes allowed.
    EXPECT_FALSE(driver.rotate(hostos::InterfaceOrientation::LandscapeRight));  // not allowed yet
    EXPECT_EQ(controller->interfaceOrientation(), hostos::InterfaceOrientation::Portrait);
    Allow({2});  // the engine's landscape left, the system's landscape right
    EXPECT_EQ(controller->interfaceOrientation(), hostos::InterfaceOrientation::LandscapeRight);
    // The hook is not part of the fixture and would stay set, so that calls to Allow in later
    // tests would run it too.
    SetAllowedOrientationsChangedHook(nullptr);
}

class ViewControllersBeforeSystem8Test : public ViewControllersTest
{
protected:
    // The version has to go in through the profile, since the base constructor already makes the
    // controller and a later change would come too late for its choice of handlers.
    ViewControllersBeforeSystem8Test()
        : ViewControllersTest("model = iPhone7,2\nsystemVersion = 7.1\nscreen = 320x480@2\n")
    {
    }
};

TEST_F(ViewControllersBeforeSystem8Test, RotationCallbacksPostTheirNotifications)
{
    // The fixture's controller, made on this system, installed the older pair of handlers.
    std::vector<std::pair<std::string, const void*>> posted;
    const hostos::ObserverId id = hostos::NotificationCenter::defaultCenter().addObserver(
        "", nullptr, [&](const hostos::Notification& n) { posted.emplace_back(n.name, n.object); });
    // The first call names the orientation being turned to and the second the one left behind, so
    // the trace reads 3 and then 1.
    controller->sendWillRotate(hostos::InterfaceOrientation::LandscapeRight, 0.3);
    controller->sendDidRotate(hostos::InterfaceOrientation::Portrait);
    hostos::NotificationCenter::defaultCenter().removeObserver(id);

    // Both older handlers pass on to the inherited one after their own work, and the layout comes
    // before the report that the change is done.
    EXPECT_EQ(app.trace, (Trace{"willChangeTo 3, keyboard still", "inherited will-rotate", "layout",
                                "didChangeFrom 1, keyboard still", "inherited did-rotate"}));
    const void* root = controller.get();
    EXPECT_EQ(posted, (std::vector<std::pair<std::string, const void*>>{{kKyvexInterfaceWillChangeOrientation, root},
                                                                         {kKyvexInterfaceDidChangeOrientation, root}}));
}
}
