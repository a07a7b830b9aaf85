/*
 * Manages a controller's view, its presentation chain and its rotation messages. Rotation messages
 * are looked up by class name in the shared method table instead of being called directly, and the
 * base entries forward to the C++ virtuals. The view is created on first use. A presenter owns the
 * controller it presents, which points back without owning, and both links change together in
 * present and dismiss. The transition coordinator collects steps to be run later in two separate
 * groups.
 */
#include "Kits/HostOS/Views/ViewController.h"

#include <mutex>
#include <utility>

#include "Kits/HostOS/Device/Application.h"
#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Device/Screen.h"

namespace hostos {

void TransitionCoordinator::animateAlongsideTransition(Step animation, Step completion) {
  // Empty steps are dropped here, so the run methods can call each stored one without checking.
  if (animation) animations_.push_back(std::move(animation));
  if (completion) completions_.push_back(std::move(completion));
}

void TransitionCoordinator::runAnimations() {
  // Steps run in the order they were added. A step must not add another animation while this loop
  // runs, because growing the vector would invalidate the iteration.
  for (auto& step : animations_) step(*this);
}

void TransitionCoordinator::runCompletions() {
  for (auto& step : completions_) step(*this);
}

namespace {
// The platform's own rotation handling: the controller's virtuals.
void declareViewControllerClass() {
  // The method table is shared, so the base class is registered once however many controllers are
  // built, even from several threads.
  static std::once_flag once;
  std::call_once(once, [] {
    MethodTable& table = MethodTable::shared();
    table.declareClass(kViewControllerClassName, "");
    // The entry calls a virtual, so a C++ subclass's override runs when the lookup yields this
    // entry.
    table.addMethod(kViewControllerClassName, kWillRotateSelector,
                    makeMethod<WillRotateImplementation>([](ViewController& self, InterfaceOrientation to, double d) {
                      self.willRotateToInterfaceOrientation(to, d);
                    }));
    table.addMethod(kViewControllerClassName, kDidRotateSelector,
                    makeMethod<DidRotateImplementation>([](ViewController& self, InterfaceOrientation from) {
                      self.didRotateFromInterfaceOrientation(from);
                    }));
    table.addMethod(kViewControllerClassName, kWillTransitionSelector,
                    makeMethod<WillTransitionImplementation>(
                        [](ViewController& self, Size size, TransitionCoordinator& coordinator) {
                          self.viewWillTransitionToSize(size, coordinator);
                        }));
  });
}

// Looks up the selector under the controller's class name and calls what it finds; when nothing is
// found the message has no effect.
template <class Implementation, class... Arguments>
void sendMessage(ViewController& self, const char* selector, Arguments&&... arguments) {
  if (Implementation* implementation = MethodTable::shared().implementation<Implementation>(self.className(), selector))
    implementation(self, std::forward<Arguments>(arguments)...);
}
}  // namespace

ViewController::ViewController(std::string className) : className_(std::move(className)) {
  // The base class must be in the table before a class is declared with its name. Later
  // controllers of an already declared class, or of the base name itself, skip the second
  // declaration.
  declareViewControllerClass();
  if (!MethodTable::shared().isDeclared(className_)) MethodTable::shared().declareClass(className_, kViewControllerClassName);
}
ViewController::~ViewController() = default;

void ViewController::sendWillRotate(InterfaceOrientation to, double duration) {
  sendMessage<WillRotateImplementation>(*this, kWillRotateSelector, to, duration);
}

void ViewController::sendDidRotate(InterfaceOrientation from) {
  sendMessage<DidRotateImplementation>(*this, kDidRotateSelector, from);
}

void ViewController::sendWillTransition(Size size, TransitionCoordinator& coordinator) {
  sendMessage<WillTransitionImplementation>(*this, kWillTransitionSelector, size, coordinator);
}

View& ViewController::view() { return *viewPointer(); }

std::shared_ptr<View> ViewController::viewPointer() {
  if (!view_) loadView();
  // Covers a loadView that leaves view_ empty, so view() has something to dereference.
  if (!view_) view_ = std::make_shared<View>();
  return view_;
}

void ViewController::loadView() {
  // Without a main screen the view starts with a zero rectangle.
  Screen* screen = Screen::mainScreen();
  view_ = std::make_shared<View>(screen ? screen->bounds() : Rect{});
}

unsigned ViewController::supportedInterfaceOrientations() const {
  const Device* device = Device::currentOrNull();
  // With no current device the result is the same as for one that isn't a pad.
  return device && device->userInterfaceIdiom() == Idiom::Pad ? kAllOrientations : kAllButUpsideDown;
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
  // A controller presents one other at a time: a second request is ignored and its completion is
  // not called.
  if (!controller || presented_) return;
  presented_ = std::move(controller);
  presented_->presenting_ = this;
  // Copied before the callbacks and before the new view is asked for, so they already see the
  // presenter's orientation.
  presented_->orientation_ = orientation_;
  View& own = view();
  presented_->viewWillAppear(animated);
  auto shown = presented_->viewPointer();
  // The presented view becomes a subview, so its frame is expressed in this view's own
  // coordinates, hence bounds and not frame.
  shown->setFrame(own.bounds());
  own.addSubview(shown);
  presented_->viewDidAppear(animated);
  if (completion) completion();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  // Dismissing from the presented controller dismisses it from its presenter.
  if (!presented_ && presenting_) {
    // The presenter has a presented controller, so the call goes up one level and stops there. A
    // controller that itself presents another dismisses that one instead.
    presenting_->dismissViewController(animated, std::move(completion));
    return;
  }
  if (!presented_) return;
  // Empties presented_ before any callback, so topController no longer reaches the departing
  // controller, while the local pointer keeps it alive until the end of this method.
  auto gone = std::move(presented_);
  gone->viewWillDisappear(animated);
  gone->view().removeFromSuperview();
  gone->presenting_ = nullptr;
  gone->viewDidDisappear(animated);
  if (completion) completion();
}

ViewController* ViewController::topController() {
  // If A presents B and B presents C, the result from A is C; a controller presenting nothing
  // returns itself.
  ViewController* top = this;
  while (top->presented_) top = top->presented_.get();
  return top;
}

void ViewController::attemptRotationToDeviceOrientation() {
  // Does nothing unless both the application and a current device exist; the device is tested
  // before Device::current() is used.
  if (Application* app = Application::shared(); app && Device::currentOrNull())
    app->rotateInterface(Device::current().orientation());
}

}  // namespace hostos
