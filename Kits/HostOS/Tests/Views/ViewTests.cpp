/*
 * Checks view geometry, the view tree, touch delivery, controller presentation and snapshots. The
 * geometry and tree tests work on bare views, while the touch tests build a TouchDevice, inject
 * fingers through its driver and compare what recording views heard. Expected values are exact,
 * except where transforms or conversions call for a small tolerance. The main clock and the
 * animation switch are shared by the whole process, so the tests that change them set them again
 * at their end.
 */
#include "Kits/HostOS/Views/View.h"

#include <gtest/gtest.h>

#include <numbers>

#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Device/TestDriver.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Kits/HostOS/Views/ViewController.h"
#include "Kits/HostOS/Views/Window.h"

namespace hostos {
namespace {

// Compares with a tolerance, since transforms can leave tiny rounding errors that an exact
// comparison would reject.
void expectNear(Point a, Point b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST(ViewTest, FrameBoundsCenterAndTransformAgree) {
  View view(makeRect(10, 20, 100, 50));
  EXPECT_EQ(view.bounds(), makeRect(0, 0, 100, 50));
  EXPECT_EQ(view.center(), (Point{60, 45}));
  // A quarter turn about the center (60, 45) swaps the 100 by 50 sides. The frame is then 50 wide,
  // so its left edge is 60 - 25 = 35.
  view.setTransform(AffineTransform::rotation(std::numbers::pi / 2));
  const Rect turned = view.frame();
  EXPECT_NEAR(turned.minX(), 35, 1e-9);
  EXPECT_NEAR(turned.size.width, 50, 1e-9);
  EXPECT_NEAR(turned.size.height, 100, 1e-9);
  // Back to no rotation before the frame is set, so that bounds and center follow from the frame
  // directly: 40 by 40 gives a center of (20, 20).
  view.setTransform(AffineTransform::identity());
  view.setFrame(makeRect(0, 0, 40, 40));
  EXPECT_EQ(view.center(), (Point{20, 20}));
  EXPECT_EQ(view.bounds().size, (Size{40, 40}));
}

TEST(ViewTest, ConvertsPointsThroughOffsetsBoundsOriginsAndTransforms) {
  Window window(makeRect(0, 0, 320, 480));
  auto parent = std::make_shared<View>(makeRect(100, 100, 100, 100));
  auto child = std::make_shared<View>(makeRect(10, 10, 20, 20));
  window.addSubview(parent);
  parent->addSubview(child);
  // A null view stands for the window: the parent's 100 plus the child's 10 gives 110 on both
  // axes. The next line goes the other way, 115 - 110 = 5.
  expectNear(child->convertPointToView({0, 0}, nullptr), {110, 110});
  expectNear(child->convertPointFromView({115, 115}, nullptr), {5, 5});
  // Moving the bounds origin to 10 shifts the content left by as much, so the child's corner is at
  // 100 + 10 - 10 = 100 across and stays at 110 down.
  parent->setBounds(makeRect(10, 0, 100, 100));  // scrolled right by 10
  expectNear(child->convertPointToView({0, 0}, nullptr), {100, 110});
  parent->setBounds(makeRect(0, 0, 100, 100));
  parent->setTransform(AffineTransform::scale(2, 2));  // about its center (150, 150)
  // The parent's corner lies 50 from its center on each axis; doubled to 100, that puts it at 150
  // - 100 = 50.
  expectNear(parent->convertPointToView({0, 0}, nullptr), {50, 50});
  // There and back through the parent must return the same point: (3, 4) is (13, 14) in the
  // parent. The parent's own scale plays no part here.
  expectNear(child->convertPointFromView(child->convertPointToView({3, 4}, parent.get()), parent.get()), {3, 4});
  EXPECT_EQ(child->window(), &window);
}

TEST(ViewTest, SubviewsMoveBetweenParentsAndComeToFront) {
  auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
  View root;
  root.addSubview(a);
  root.addSubview(b);
  a->addSubview(c);
  b->addSubview(c);  // moves
  EXPECT_TRUE(a->subviews().empty());
  EXPECT_EQ(c->superview(), b.get());
  // The last subview is the front one. View a was added first and so lay behind b until now.
  root.bringSubviewToFront(a.get());
  EXPECT_EQ(root.subviews().back(), a);
  // View c already lies inside b, so b must stay under root.
  c->addSubview(b);  // would make a cycle: ignored
  EXPECT_EQ(b->superview(), &root);
  c->removeFromSuperview();
  EXPECT_EQ(c->superview(), nullptr);
}

TEST(ViewTest, FlexibleSubviewsFollowTheirParentsSize) {
  View parent(makeRect(0, 0, 100, 100));
  auto stretch = std::make_shared<View>(makeRect(10, 10, 80, 80));
  // The parent grows by 100 across and 50 down. With fixed margins this view takes all of it: 80 +
  // 100 = 180 wide and 80 + 50 = 130 high.
  stretch->autoresizingMask = View::FlexibleWidth | View::FlexibleHeight;
  auto pinned = std::make_shared<View>(makeRect(90, 0, 10, 10));
  // Only the left margin may grow, so the view keeps its size and moves from 90 to 190, still
  // touching the right edge.
  pinned->autoresizingMask = View::FlexibleLeftMargin;
  parent.addSubview(stretch);
  parent.addSubview(pinned);
  parent.setBounds(makeRect(0, 0, 200, 150));
  EXPECT_EQ(stretch->frame(), makeRect(10, 10, 180, 130));
  EXPECT_EQ(pinned->frame(), makeRect(190, 0, 10, 10));
}

// Records the touches it receives, in its own coordinates.
struct TouchView : View {
  using View::View;
  std::vector<std::string> trace;
  void record(const char* what, const TouchSet& touches) {
    for (Touch* t : touches) {
      // In this view's own coordinates: a finger at 170 across the window is logged as 10 by a
      // view that starts at 160. The casts to int drop fractions.
      const Point p = t->locationInView(this);
      trace.push_back(std::string(what) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
  }
  void touchesBegan(const TouchSet& t, const Event&) override { record("began", t); }
  void touchesMoved(const TouchSet& t, const Event&) override { record("moved", t); }
  void touchesEnded(const TouchSet& t, const Event&) override { record("ended", t); }
  void touchesCancelled(const TouchSet& t, const Event&) override { record("cancelled", t); }
};

// A booted default device whose key window shows `controller`'s view.
struct TouchDevice {
  // The order of these members matters: the driver needs the folder's path, and on destruction the
  // window and controller go first, then the driver, then the folder.
  hostos_test::TempFolder home;
  TestDriver driver{DeviceProfile{}, home.path()};
  std::shared_ptr<ViewController> controller = std::make_shared<ViewController>();
  std::unique_ptr<Window> window;
  TouchDevice() {
    driver.start(nullptr);
    window = std::make_unique<Window>(Screen::mainScreen()->bounds());
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
  }
};

TEST(TouchTest, InjectedTouchesGoToTheViewTheyBeganInAndFollowTheFinger) {
  TouchDevice device;
  TestDriver& driver = device.driver;
  ViewController* controller = device.controller.get();
  auto left = std::make_shared<TouchView>(makeRect(0, 0, 160, 480));
  auto right = std::make_shared<TouchView>(makeRect(160, 0, 160, 480));
  // Added last and covering both others, so it would take every touch in the window if hidden
  // views were not passed over.
  auto hiddenCover = std::make_shared<TouchView>(makeRect(0, 0, 320, 480));
  hiddenCover->hidden = true;
  controller->view().addSubview(left);
  controller->view().addSubview(right);
  controller->view().addSubview(hiddenCover);

  driver.touches({{1, TouchPhase::Began, {10, 10}}, {2, TouchPhase::Began, {170, 10}}});
  // Finger 1 is now over the right view, but its touch began in the left one, which goes on
  // receiving it. Finger 2 is cancelled in the same call and reaches only the right view.
  driver.touches({{1, TouchPhase::Moved, {200, 20}}, {2, TouchPhase::Cancelled, {170, 10}}});
  driver.touch(1, TouchPhase::Ended, {210, 30});
  driver.touch(1, TouchPhase::Moved, {0, 0});  // finger already lifted: dropped
  driver.touch(3, TouchPhase::Began, {-5, 10});  // outside every view
  EXPECT_EQ(left->trace, (std::vector<std::string>{"began 10,10", "moved 200,20", "ended 210,30"}));
  EXPECT_EQ(right->trace, (std::vector<std::string>{"began 10,10", "cancelled 10,10"}));
  EXPECT_TRUE(hiddenCover->trace.empty());
}

// The system takes the screen from an application that resigns or goes to
// the background: the fingers still down are cancelled where they were, and
// their later events are dropped; a finger already lifted is not heard again.
TEST(TouchTest, ResigningOrGoingToTheBackgroundCancelsTheTouchesStillDown) {
  // Each pass builds a new device and view, so no finger or trace entry carries over from the pass
  // before.
  for (bool toBackground : {false, true}) {
    TouchDevice device;
    TestDriver& driver = device.driver;
    auto view = std::make_shared<TouchView>(makeRect(0, 0, 320, 480));
    device.controller->view().addSubview(view);
    // The application must be active first, so that there is something to resign or send to the
    // background.
    driver.launch();
    driver.activate();

    driver.touches({{1, TouchPhase::Began, {10, 10}}, {2, TouchPhase::Began, {100, 200}}});
    driver.touch(1, TouchPhase::Moved, {20, 30});
    driver.touch(2, TouchPhase::Ended, {100, 200});
    toBackground ? driver.enterBackground() : driver.resign();
    // Finger 1 was cancelled at its last place, 20, 30, so this move must leave no entry. Finger 2
    // had ended already and gets no cancel.
    driver.touch(1, TouchPhase::Moved, {40, 40});
    EXPECT_EQ(view->trace, (std::vector<std::string>{"began 10,10", "began 100,200", "moved 20,30", "ended 100,200",
                                                     "cancelled 20,30"}))
        << (toBackground ? "background" : "resign");
  }
}

// Records the tap count of every touch that begins in it.
struct TapCountView : View {
  using View::View;
  std::vector<int> began;
  void touchesBegan(const TouchSet& t, const Event&) override {
    for (Touch* touch : t) began.push_back(touch->tapCount());
  }
};

TEST(TouchTest, QuickTapsAtOnePlaceCountUpAndOthersStartAgain) {
  auto clock = std::make_shared<ManualClock>();
  // With a manual clock the gaps between taps are exact and do not depend on how fast the test
  // runs.
  RunLoop::setMainClock(clock);
  TouchDevice device;
  TestDriver& driver = device.driver;
  auto view = std::make_shared<TapCountView>(makeRect(0, 0, 320, 480));
  device.controller->view().addSubview(view);

  struct Tap {
    double wait;  // seconds since the last tap ended
    Point at;
  };
  // A double tap, a third tap, one too late, one too far, and one after a cancelled touch.
  const Tap taps[] = {{1, {100, 100}}, {0.2, {110, 105}}, {0.3, {100, 100}}, {0.5, {100, 100}},
                      {0.1, {200, 100}}, {0.1, {200, 100}}};
  for (const Tap& tap : taps) {
    // Time moves only here, not between Began and Ended, so each wait is the full gap since the
    // last tap ended.
    clock->advance(tap.wait);
    driver.touch(0, TouchPhase::Began, tap.at);
    driver.touch(0, TouchPhase::Ended, tap.at);
  }
  // Follows the last tap at once and in the same place, so it begins as count 3. Its cancel breaks
  // the series, and the touch after it starts at 1 although only 0.1 seconds have passed.
  driver.touch(0, TouchPhase::Began, {200, 100});
  driver.touch(0, TouchPhase::Cancelled, {200, 100});
  clock->advance(0.1);
  driver.touch(0, TouchPhase::Began, {200, 100});
  // A gap of 0.3 seconds still counts up and 0.5 does not; a shift of (10, 5) still counts up and
  // one of 100 does not.
  EXPECT_EQ(view->began, (std::vector<int>{1, 2, 3, 1, 1, 2, 3, 1}));
  // The main clock outlives this test, so a running clock is put in place for the tests that
  // follow.
  RunLoop::setMainClock(std::make_shared<SteadyClock>());
}

TEST(ViewControllerTest, PresentingAndDismissingCallTheAppearanceCallbacks) {
  // Writes to the same string as the completion block below, so the trace also shows the order
  // between them. The string is declared before the controller and therefore outlives it.
  struct Recorder : ViewController {
    std::string* trace;
    explicit Recorder(std::string* t) : trace(t) {}
    void viewWillAppear(bool) override { *trace += "wa "; }
    void viewDidAppear(bool) override { *trace += "da "; }
    void viewWillDisappear(bool) override { *trace += "wd "; }
    void viewDidDisappear(bool) override { *trace += "dd "; }
  };
  std::string trace;
  ViewController root;
  auto modal = std::make_shared<Recorder>(&trace);
  root.presentViewController(modal, false, [&] { trace += "done "; });
  EXPECT_EQ(root.topController(), modal.get());
  EXPECT_EQ(modal->presentingViewController(), &root);
  // Called on the presented controller itself, yet it must also clear the presenter's link and
  // take the modal's view out of the root's view.
  modal->dismissViewController(false);
  // The completion runs after viewDidAppear, hence "done" between "da" and "wd".
  EXPECT_EQ(trace, "wa da done wd dd ");
  EXPECT_EQ(root.presentedViewController(), nullptr);
  EXPECT_TRUE(root.view().subviews().empty());
}

TEST(ViewSnapshotTest, SnapshotShowsTheLastPresentedFrameAtTheSameFrame) {
  View view(makeRect(5, 5, 2, 1));
  // Two pixels of four bytes each, placed directly in the front buffer so that nothing has to be
  // drawn or presented first.
  view.layer().frontBuffer = Image{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
  auto snapshot = view.snapshotViewAfterScreenUpdates(false);
  EXPECT_EQ(snapshot->frame(), view.frame());
  // The cast relies on the snapshot being an ImageView; its pixels must equal the front buffer's.
  EXPECT_EQ(static_cast<ImageView&>(*snapshot).image.rgba, view.layer().frontBuffer.rgba);
  View::setAnimationsEnabled(false);
  EXPECT_FALSE(View::areAnimationsEnabled());
  // The switch is static and applies to all views, so it is turned on again for later tests.
  View::setAnimationsEnabled(true);
}

}  // namespace
}  // namespace hostos
