/*
 * Drives an application through a simulated device and checks what its delegate, its controllers
 * and the notification observers see. The fixture boots a 375x667 screen on a temporary home and
 * starts a recording delegate; each test then launches and sends steps such as rotating or showing
 * the keyboard. Callbacks and lifecycle notifications go into one trace, so their relative order
 * is tested too. Observers join the shared default center and must be removed before what they
 * capture goes away.
 */
#include "Kits/HostOS/Device/Application.h"

#include <gtest/gtest.h>

#include "Kits/HostOS/Graphics/DisplayLink.h"
#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/HostOS/Device/TestDriver.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Kits/HostOS/Views/ViewController.h"
#include "Kits/HostOS/Views/Window.h"

namespace hostos {
namespace {

// Records every callback it receives and every lifecycle notification posted.
struct RecordingDelegate : ApplicationDelegate {
  std::vector<std::string> trace;
  std::shared_ptr<Window> window;
  // Narrowed by a test to make the delegate refuse orientations that the controller may allow.
  unsigned orientations = kAllOrientations;

  bool willFinishLaunching(Application&, const LaunchOptions&) override { return log("willFinishLaunching"); }
  bool didFinishLaunching(Application&, const LaunchOptions&) override { return log("didFinishLaunching"); }
  void didBecomeActive(Application&) override { log("didBecomeActive"); }
  void willResignActive(Application&) override { log("willResignActive"); }
  void didEnterBackground(Application&) override { log("didEnterBackground"); }
  void willEnterForeground(Application&) override { log("willEnterForeground"); }
  void willTerminate(Application&) override { log("willTerminate"); }
  void didReceiveMemoryWarning(Application&) override { log("memoryWarning"); }
  unsigned supportedInterfaceOrientationsForWindow(Application&, Window*) override { return orientations; }
  void didReceiveLocalNotification(Application&, const std::any& n) override {
    // The cast throws for any other type, so the tests must send local notifications as
    // `std::string`.
    log("local:" + std::any_cast<std::string>(n));
  }
  void didReceiveRemoteNotification(Application&, const Dictionary& payload) override {
    log("remote:" + std::to_string(payload.size()));
  }
  void didRegisterForRemoteNotifications(Application&, const std::vector<uint8_t>& token) override {
    log("token:" + std::to_string(token.size()));
  }
  void didFailToRegisterForRemoteNotifications(Application&, const std::string& error) override {
    log("fail:" + error);
  }
  // Answers true so that the launch callbacks can record their name and agree to the launch in one
  // expression.
  bool log(const std::string& s) {
    trace.push_back(s);
    return true;
  }
};

// Members are built in order of declaration: the home folder first, since the driver is given its
// path, and the delegate before the constructor body that uses it. Destruction runs the other way,
// so the driver is gone before its folder is.
class ApplicationTest : public ::testing::Test {
 protected:
  ApplicationTest() : driver(profile(), home.path()) {
    observer = NotificationCenter::defaultCenter().addObserver("", nullptr, [this](const Notification& n) {
      // The prefix has 13 characters, so "UIApplicationDidBecomeActiveNotification" is recorded as
      // "DidBecomeActiveNotification". Notifications thus begin with a capital and callbacks with
      // a small letter.
      if (n.name.starts_with("UIApplication")) delegate->trace.push_back(n.name.substr(13));
    });
    // Started after the observer is added, so that no notification of the start goes unrecorded.
    driver.start(delegate);
  }
  // The default center outlives the fixture and the callback uses `this`, so the observer has to
  // go while the delegate still exists.
  ~ApplicationTest() override { NotificationCenter::defaultCenter().removeObserver(observer); }

  // Static because it is called while the fixture's members are still being built.
  static DeviceProfile profile() {
    DeviceProfile p;
    p.screens[0].points = {375, 667};
    p.screens[0].scale = 2;
    return p;
  }

  hostos_test::TempFolder home;
  TestDriver driver;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  ObserverId observer = 0;
};

TEST_F(ApplicationTest, DeviceScriptGivesCallbacksThenNotificationsInUIKitOrder) {
  RunLoop loop(std::make_shared<ManualClock>());
  int frames = 0;
  DisplayLink link([&](DisplayLink&) { ++frames; });

  EXPECT_TRUE(driver.launch());
  EXPECT_TRUE(driver.activate());
  // Stepped pacing makes frames come from `step`, so exactly three are counted whatever the real
  // time.
  link.addToRunLoop(loop, DisplayLink::Pacing::Stepped);
  link.step(3);
  EXPECT_TRUE(driver.enterBackground());  // resigns first
  EXPECT_TRUE(driver.enterForeground());  // activates after
  driver.memoryWarning();
  EXPECT_TRUE(driver.terminate());        // resigns first
  EXPECT_EQ(frames, 3);
  // Each callback comes just before its notification. Going to the background first resigns, and
  // coming back ends with activation, so single driver calls produce two pairs.
  const std::vector<std::string> expected = {
      "willFinishLaunching", "didFinishLaunching", "DidFinishLaunchingNotification",
      "didBecomeActive", "DidBecomeActiveNotification",
      "willResignActive", "WillResignActiveNotification",
      "didEnterBackground", "DidEnterBackgroundNotification",
      "willEnterForeground", "WillEnterForegroundNotification",
      "didBecomeActive", "DidBecomeActiveNotification",
      "memoryWarning", "DidReceiveMemoryWarningNotification",
      "willResignActive", "WillResignActiveNotification",
      "willTerminate", "WillTerminateNotification"};
  EXPECT_EQ(delegate->trace, expected);
}

TEST_F(ApplicationTest, StepsThatDoNotFitTheStateAreRefused) {
  // A refused step leaves the state alone, which is why the launch on the next line still
  // succeeds.
  EXPECT_FALSE(driver.activate());  // not launched
  EXPECT_TRUE(driver.launch());
  EXPECT_FALSE(driver.launch());
  EXPECT_FALSE(driver.resign());    // not active
  // The application is launched but not in the background, so there is nothing to come back from.
  EXPECT_FALSE(driver.enterForeground());
  EXPECT_TRUE(driver.activate());
  EXPECT_FALSE(driver.activate());
  EXPECT_EQ(driver.application().state(), Application::State::Active);
}

TEST_F(ApplicationTest, RemoteAndLocalNotificationsReachTheDelegate) {
  driver.launch();
  driver.application().receiveLocalNotification(std::string("alarm"));
  driver.application().receiveRemoteNotification(Dictionary{{"aps", std::string("x")}});
  driver.application().registeredForRemoteNotifications({1, 2, 3});
  driver.application().failedToRegisterForRemoteNotifications("no network");
  // Takes the last four entries only, leaving out what the launch recorded.
  const std::vector<std::string> tail(delegate->trace.end() - 4, delegate->trace.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"local:alarm", "remote:1", "token:3", "fail:no network"}));
}

// A controller that records its rotation callbacks.
struct RotatingController : ViewController {
  std::vector<std::string> trace;
  // Can be changed after the controller is shown; rotation tests use it to allow or forbid
  // orientations.
  unsigned supported = kAllOrientations;
  unsigned supportedInterfaceOrientations() const override { return supported; }
  void viewWillAppear(bool) override { trace.push_back("willAppear"); }
  void viewDidAppear(bool) override { trace.push_back("didAppear"); }
  void willRotateToInterfaceOrientation(InterfaceOrientation, double) override { trace.push_back("willRotate"); }
  void didRotateFromInterfaceOrientation(InterfaceOrientation) override { trace.push_back("didRotate"); }
  void viewWillTransitionToSize(Size size, TransitionCoordinator& c) override {
    trace.push_back("transition " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
    // Both blocks only record, so the trace shows whether and in which order the coordinator ran
    // them.
    c.animateAlongsideTransition([this](TransitionCoordinator&) { trace.push_back("animate"); },
                                 [this](TransitionCoordinator&) { trace.push_back("complete"); });
  }
};

// Showing the window makes it key and adds "willAppear" and "didAppear" to the trace, so traces
// compared after a rotation begin with these two.
std::shared_ptr<RotatingController> showController(Window& window) {
  auto controller = std::make_shared<RotatingController>();
  window.setRootViewController(controller);
  window.makeKeyAndVisible();
  return controller;
}

TEST_F(ApplicationTest, RotationFromVersion8TransitionsToTheSwappedSize) {
  driver.launch();
  // Made after the launch and with the bounds of the upright screen, 375x667.
  Window window(Screen::mainScreen()->bounds());
  auto controller = showController(window);
  EXPECT_EQ(&window, driver.application().keyWindow());
  EXPECT_TRUE(driver.rotate(InterfaceOrientation::LandscapeLeft));
  // The size change replaces the older pair of callbacks: neither "willRotate" nor "didRotate"
  // appears.
  EXPECT_EQ(controller->trace, (std::vector<std::string>{"willAppear", "didAppear", "transition 667x375", "animate",
                                                         "complete"}));
  // The screen itself swaps its sides here, unlike on versions before 8, where it stays upright.
  EXPECT_EQ(Screen::mainScreen()->bounds(), makeRect(0, 0, 667, 375));
  EXPECT_EQ(controller->view().bounds().size, (Size{667, 375}));
  EXPECT_EQ(controller->interfaceOrientation(), InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(driver.application().statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
}

TEST_F(ApplicationTest, RotationIsRefusedWhenTheControllerOrTheDelegateDoesNotAllowIt) {
  driver.launch();
  Window window(Screen::mainScreen()->bounds());
  auto controller = showController(window);
  // Only Portrait is in both masks. LandscapeLeft fails on the controller's mask and
  // LandscapeRight on the delegate's, so each side is shown to have a veto.
  controller->supported = orientationMask(InterfaceOrientation::Portrait) |
                          orientationMask(InterfaceOrientation::LandscapeRight);
  delegate->orientations = orientationMask(InterfaceOrientation::Portrait) |
                           orientationMask(InterfaceOrientation::LandscapeLeft);
  EXPECT_FALSE(driver.rotate(InterfaceOrientation::LandscapeLeft));
  EXPECT_FALSE(driver.rotate(InterfaceOrientation::LandscapeRight));
  EXPECT_FALSE(driver.rotate(InterfaceOrientation::Portrait));  // already there
  EXPECT_EQ(controller->interfaceOrientation(), InterfaceOrientation::Portrait);
  EXPECT_EQ(Screen::mainScreen()->bounds(), makeRect(0, 0, 375, 667));
}

// A root controller that fixes an orientation the interface is not in turns
// the interface to it (even without autorotation); one that allows the
// current orientation leaves it.
TEST_F(ApplicationTest, ANewRootControllerTurnsTheInterfaceToAnOrientationItAllows) {
  driver.launch();
  Window window(Screen::mainScreen()->bounds());
  // This controller allows every orientation, so showing it leaves the interface in portrait.
  auto portrait = showController(window);
  auto landscape = std::make_shared<RotatingController>();
  landscape->supported = orientationMask(InterfaceOrientation::LandscapeRight);
  window.setRootViewController(landscape);
  // Setting the root controller is enough to turn the interface; the driver is not asked to
  // rotate.
  EXPECT_EQ(driver.application().statusBarOrientation(), InterfaceOrientation::LandscapeRight);
  EXPECT_EQ(landscape->interfaceOrientation(), InterfaceOrientation::LandscapeRight);
  EXPECT_EQ(Screen::mainScreen()->bounds(), makeRect(0, 0, 667, 375));
  EXPECT_EQ(landscape->view().bounds().size, (Size{667, 375}));
  EXPECT_EQ(landscape->trace, (std::vector<std::string>{"transition 667x375", "animate", "complete"}));

  auto any = std::make_shared<RotatingController>();
  window.setRootViewController(any);
  EXPECT_EQ(any->interfaceOrientation(), InterfaceOrientation::LandscapeRight) << "it takes the interface's";
  // The new controller starts in landscape without any transition, as nothing has to turn for it.
  EXPECT_TRUE(any->trace.empty());
  EXPECT_EQ(Screen::mainScreen()->bounds(), makeRect(0, 0, 667, 375));
}

TEST(ApplicationRotationTest, BeforeVersion8TheRootViewTurnsInsideAPortraitWindow) {
  hostos_test::TempFolder home;
  DeviceProfile profile;
  // Set before the driver is built, because the version chooses which way of rotating is used.
  // That is also why this test does without the fixture.
  profile.systemVersion = "7.1";
  profile.screens[0].points = {320, 480};
  TestDriver driver(profile, home.path());
  // No delegate is given, so the controller alone decides whether the rotation is allowed.
  driver.start(nullptr);
  driver.launch();
  Window window(Screen::mainScreen()->bounds());
  auto controller = showController(window);
  int notifications = 0;
  // Turned on before the rotation, so that the change of device orientation is announced to the
  // observer below.
  driver.device().beginGeneratingDeviceOrientationNotifications();
  const ObserverId observer = NotificationCenter::defaultCenter().addObserver(
      kDeviceOrientationDidChangeNotification, nullptr, [&](const Notification&) { ++notifications; });
  EXPECT_TRUE(driver.rotate(InterfaceOrientation::LandscapeRight));
  NotificationCenter::defaultCenter().removeObserver(observer);
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(controller->trace, (std::vector<std::string>{"willAppear", "didAppear", "willRotate", "didRotate"}));
  // Screen and window stay upright at 320x480 while the view is turned inside them: its bounds are
  // 480x320, but the frame that encloses it measures 320x480 again.
  EXPECT_EQ(Screen::mainScreen()->bounds(), makeRect(0, 0, 320, 480));
  EXPECT_EQ(controller->view().bounds().size, (Size{480, 320}));
  const Rect frame = controller->view().frame();
  // Compared with a tolerance because a quarter turn in floating point leaves tiny remainders in
  // the sides.
  EXPECT_NEAR(frame.size.width, 320, 1e-9);
  EXPECT_NEAR(frame.size.height, 480, 1e-9);
}

TEST_F(ApplicationTest, KeyboardFramesArePostedWithBeginAndEndFrames) {
  std::vector<std::pair<std::string, Rect>> seen;
  const ObserverId observer = NotificationCenter::defaultCenter().addObserver("", nullptr, [&](const Notification& n) {
    // Filters by name before the cast below, which would throw for a notification that carries no
    // dictionary.
    if (!n.name.starts_with("UIKeyboard")) return;
    const auto& info = std::any_cast<const Dictionary&>(n.userInfo);
    // The prefix has 10 characters, so "UIKeyboardWillShowNotification" is kept as
    // "WillShowNotification".
    seen.emplace_back(n.name.substr(10), std::any_cast<Rect>(info.at(kKeyboardFrameEndUserInfoKey)));
  });
  // 451 + 216 = 667, so the keyboard rests on the bottom edge of the screen. The taller one does
  // too: 400 + 267 = 667.
  const Rect shown = makeRect(0, 451, 375, 216);
  driver.showKeyboard(shown);
  driver.showKeyboard(makeRect(0, 400, 375, 267));  // a taller keyboard: frame changes only
  driver.hideKeyboard();
  NotificationCenter::defaultCenter().removeObserver(observer);
  const std::vector<std::string> names = [&] {
    std::vector<std::string> all;
    for (auto& s : seen) all.push_back(s.first);
    return all;
  }();
  // Three groups of 4, 2 and 4: showing, resizing and hiding. In the first and last, the frame
  // change is announced before the show or hide, both for "Will" and for "Did".
  EXPECT_EQ(names, (std::vector<std::string>{"WillChangeFrameNotification", "WillShowNotification",
                                             "DidChangeFrameNotification", "DidShowNotification",
                                             "WillChangeFrameNotification", "DidChangeFrameNotification",
                                             "WillChangeFrameNotification", "WillHideNotification",
                                             "DidChangeFrameNotification", "DidHideNotification"}));
  EXPECT_EQ(seen[0].second, shown);
  // The hidden keyboard ends with its top at 667, just below the visible area.
  EXPECT_EQ(seen.back().second.minY(), 667);
}

TEST_F(ApplicationTest, ScreensConnectAndDisconnectWithNotifications) {
  std::vector<std::string> seen;
  const ObserverId observer = NotificationCenter::defaultCenter().addObserver("", nullptr, [&](const Notification& n) {
    // Records screen notifications only, so the comparison at the end also proves that no extra
    // one was posted.
    if (n.name.starts_with("UIScreen")) seen.push_back(n.name);
  });
  ScreenProfile tv;
  tv.points = {1920, 1080};
  Screen* external = driver.connectScreen(tv);
  EXPECT_EQ(Screen::screens().size(), 2u);
  EXPECT_EQ(external->preferredMode(), (Size{1920, 1080}));
  // Ignored without any notification: the trace holds a single disconnect, the one of the external
  // screen.
  driver.disconnectScreen(Screen::mainScreen());  // the main screen never goes
  driver.disconnectScreen(external);
  NotificationCenter::defaultCenter().removeObserver(observer);
  EXPECT_EQ(Screen::screens().size(), 1u);
  EXPECT_EQ(seen, (std::vector<std::string>{kScreenDidConnectNotification, kScreenDidDisconnectNotification}));
}

TEST_F(ApplicationTest, IdentifierForVendorIsMadeOnceAndKept) {
  const std::string id = driver.device().identifierForVendor();
  // A UUID in text form has 32 hex digits and 4 hyphens. The character at index 14 is the version
  // digit, and 4 marks a random one.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
  DeviceProfile p;
  std::string error;
  // Boots with a different profile on the same folder, so an equal identifier can only come from
  // what was stored there. `id` is a copy and is not affected by the restart.
  ASSERT_TRUE(Device::boot(p, home.path(), error));  // a restart on the same home
  EXPECT_EQ(Device::current().identifierForVendor(), id);
}

TEST_F(ApplicationTest, StatusBarFrameFollowsTheProfileAndHiding) {
  EXPECT_EQ(driver.application().statusBarFrame(), makeRect(0, 0, 375, 20));
  driver.application().setStatusBarHidden(true);
  // Hiding gives an empty rectangle at the origin, not a bar moved off the screen, so layout code
  // gets a height of 0.
  EXPECT_EQ(driver.application().statusBarFrame(), Rect{});
}

}  // namespace
}  // namespace hostos
