#pragma once
// Manages one view: its appearance callbacks, the orientations it supports
// and the rotation callbacks (`willRotate…`/`didRotate…` before system version
// 8, `viewWillTransitionToSize` from 8). Subclasses override the virtuals.
// The system delivers the three rotation callbacks as messages through the
// method table (MethodTable.h), looked up from the controller's runtime class
// name: the class "UIViewController" answers them with the virtuals, and a
// class may be given its own implementation at run time.
// Modal presentation keeps one presented controller. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kits/HostOS/Device/Orientation.h"
#include "Kits/HostOS/Core/MethodTable.h"
#include "Kits/HostOS/Views/View.h"

namespace hostos {

// Handed to `viewWillTransitionToSize`: the rotation that is about to happen.
// Animations run right after the callback returns (there is no animation
// time headless), then the completions.
class TransitionCoordinator {
 public:
  using Step = std::function<void(TransitionCoordinator&)>;
  TransitionCoordinator(AffineTransform target, double duration) : target_(target), duration_(duration) {}
  AffineTransform targetTransform() const { return target_; }
  double transitionDuration() const { return duration_; }
  void animateAlongsideTransition(Step animation, Step completion);
  void runAnimations();
  void runCompletions();

 private:
  AffineTransform target_;
  double duration_;
  std::vector<Step> animations_, completions_;
};

class ViewController;

// The rotation messages: selector names and implementation types (receiver first).
inline constexpr const char* kWillRotateSelector = "willRotateToInterfaceOrientation:duration:";
inline constexpr const char* kDidRotateSelector = "didRotateFromInterfaceOrientation:";
inline constexpr const char* kWillTransitionSelector = "viewWillTransitionToSize:withTransitionCoordinator:";
inline constexpr const char* kViewControllerClassName = "UIViewController";
using WillRotateImplementation = void(ViewController& self, InterfaceOrientation to, double duration);
using DidRotateImplementation = void(ViewController& self, InterfaceOrientation from);
using WillTransitionImplementation = void(ViewController& self, Size size, TransitionCoordinator& coordinator);

class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  // `className`: the runtime class the controller's messages are looked up
  // from; an undeclared name is declared under "UIViewController".
  explicit ViewController(std::string className = kViewControllerClassName);
  virtual ~ViewController();
  const std::string& className() const { return className_; }

  // The view, loaded with `loadView` on first use.
  View& view();
  std::shared_ptr<View> viewPointer();
  void setView(std::shared_ptr<View> view) { view_ = std::move(view); }
  bool isViewLoaded() const { return view_ != nullptr; }
  virtual void loadView();  // a plain view the size of the main screen

  InterfaceOrientation interfaceOrientation() const { return orientation_; }
  virtual unsigned supportedInterfaceOrientations() const;  // phone: all but upside down; pad: all
  virtual bool shouldAutorotate() const { return true; }
  virtual bool prefersStatusBarHidden() const { return false; }
  virtual int preferredStatusBarStyle() const { return 0; }
  bool wantsFullScreenLayout = true;

  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}

  virtual void willRotateToInterfaceOrientation(InterfaceOrientation to, double duration) {}
  virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation to, double duration) {}
  virtual void didRotateFromInterfaceOrientation(InterfaceOrientation from) {}
  virtual void viewWillTransitionToSize(Size size, TransitionCoordinator& coordinator) {}

  // What the system calls: the rotation messages, through the method table.
  void sendWillRotate(InterfaceOrientation to, double duration);
  void sendDidRotate(InterfaceOrientation from);
  void sendWillTransition(Size size, TransitionCoordinator& coordinator);

  void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion = {});
  void dismissViewController(bool animated, std::function<void()> completion = {});
  ViewController* presentedViewController() const { return presented_.get(); }
  ViewController* presentingViewController() const { return presenting_; }
  // The controller that decides orientation: the last one presented from this one.
  ViewController* topController();

  // Re-checks the device orientation against what the top controller allows now.
  static void attemptRotationToDeviceOrientation();

  void setInterfaceOrientation(InterfaceOrientation o) { orientation_ = o; }

 private:
  std::string className_;
  std::shared_ptr<View> view_;
  InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
  std::shared_ptr<ViewController> presented_;
  ViewController* presenting_ = nullptr;
};

}  // namespace hostos
