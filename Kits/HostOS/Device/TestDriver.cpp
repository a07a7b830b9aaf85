/*
 * Turns scripted input into what the device, its application and its views receive, all within the
 * call. `touches` keeps one Touch per finger in `fingers_` from Began until Ended or Cancelled,
 * and records where and when a finger last lifted so that `tapCountAt` can count multi-taps. Text
 * goes to the first responder, while rotations and screen changes update the device and are
 * announced through the notification center.
 */
#include "Kits/HostOS/Device/TestDriver.h"

#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Views/TextInput.h"
#include "Kits/HostOS/Views/View.h"
#include "Kits/HostOS/Views/Window.h"

namespace hostos {

TestDriver::TestDriver(const DeviceProfile& profile, const std::string& homeFolder) {
  std::string error;
  if (!Device::boot(profile, homeFolder, error)) assertionFailure(error);
  Keyboard::system().reset();
}

TestDriver::~TestDriver() {
  // The application goes first, while the device is still up; left to member destruction, it would
  // outlive the shutdown.
  app_.reset();
  Device::shutdown();
}

Application& TestDriver::start(std::shared_ptr<ApplicationDelegate> delegate) {
  app_ = std::make_unique<Application>(std::move(delegate));
  return *app_;
}

Application& TestDriver::application() {
  if (!app_) start(nullptr);
  return *app_;
}

void TestDriver::touches(const std::vector<TouchInput>& inputs) {
  Window* window = app_ ? app_->keyWindow() : nullptr;
  // Event timestamps come from a private clock that advances 1/60 s per call, whereas tap
  // intervals use the run loop's clock.
  eventTime_ += 1.0 / 60;
  Event event;
  event.timestamp_ = eventTime_;
  // Per view, the touches of each phase, in first-seen order of views.
  std::vector<std::pair<View*, std::vector<Touch*>>> byView[5];
  auto add = [&](TouchPhase phase, View* view, Touch* touch) {
    auto& groups = byView[static_cast<int>(phase)];
    // A linear search keeps views in first-seen order, which a map keyed by pointer would not.
    for (auto& [v, list] : groups)
      if (v == view) return list.push_back(touch);
    groups.push_back({view, {touch}});
  };
  for (const TouchInput& input : inputs) {
    Touch* touch = nullptr;
    if (input.phase == TouchPhase::Began) {
      // Only Began hit-tests. Later phases go to the view found here, even when the finger has
      // left its bounds.
      View* hit = window ? window->hitTest(input.location) : nullptr;
      if (!hit) continue;
      auto& slot = fingers_[input.finger];
      slot = std::make_shared<Touch>();
      slot->view_ = hit->weak_from_this();
      slot->location_ = slot->previousLocation_ = input.location;
      touch = slot.get();
    } else {
      auto found = fingers_.find(input.finger);
      if (found == fingers_.end()) continue;
      touch = found->second.get();
      touch->previousLocation_ = touch->location_;
      touch->location_ = input.location;
    }
    touch->phase_ = input.phase;
    if (input.phase == TouchPhase::Began) touch->tapCount_ = tapCountAt(input.location);
    if (input.phase == TouchPhase::Ended)
      lastTap_ = {input.location, RunLoop::main().now(), touch->tapCount_};
    else if (input.phase == TouchPhase::Cancelled)
      lastTap_.tapCount = 0;
    touch->timestamp_ = eventTime_;
    if (View* view = touch->view()) add(input.phase, view, touch);
  }
  // The event lists every finger being tracked, including those absent from `inputs` and those
  // ending now.
  for (auto& [finger, touch] : fingers_) event.touches_.push_back(touch.get());
  // Delivery follows the numeric order of the phases, not the order of `inputs`.
  for (int phase = 0; phase < 5; ++phase) {
    for (auto& [view, list] : byView[phase]) {
      switch (static_cast<TouchPhase>(phase)) {
        case TouchPhase::Began: view->touchesBegan(list, event); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: view->touchesMoved(list, event); break;
        case TouchPhase::Ended: view->touchesEnded(list, event); break;
        case TouchPhase::Cancelled: view->touchesCancelled(list, event); break;
      }
    }
  }
  // Erasing waits until delivery is over, because the event and the per-view lists hold raw
  // pointers to touches owned by `fingers_`.
  for (const TouchInput& input : inputs)
    if (input.phase == TouchPhase::Ended || input.phase == TouchPhase::Cancelled) fingers_.erase(input.finger);
}

void TestDriver::cancelHeldTouches() {
  std::vector<TouchInput> held;
  // The list is built first because `touches` erases from `fingers_`.
  for (const auto& [finger, touch] : fingers_) held.push_back({finger, TouchPhase::Cancelled, touch->location_});
  if (!held.empty()) touches(held);
}

int TestDriver::tapCountAt(Point location) const {
  if (lastTap_.tapCount == 0 || RunLoop::main().now() - lastTap_.endTime > kMultiTapInterval) return 1;
  const double dx = location.x - lastTap_.location.x, dy = location.y - lastTap_.location.y;
  // Squared distances avoid a root. After a single tap at (100, 100), a prompt touch at (130, 130)
  // gives 1800 <= 2025 and counts 2; one at (140, 130) gives 2500 and counts 1.
  return dx * dx + dy * dy <= kMultiTapRadius * kMultiTapRadius ? lastTap_.tapCount + 1 : 1;
}

bool TestDriver::rotate(InterfaceOrientation o) {
  device().setOrientation(o);
  if (device().isGeneratingDeviceOrientationNotifications())
    NotificationCenter::defaultCenter().post(kDeviceOrientationDidChangeNotification, &device());
  // The result tells whether the interface turned; the device's orientation has changed either
  // way.
  return app_ && app_->rotateInterface(o);
}

bool TestDriver::typeText(const std::string& text) {
  TextInput* input = TextInput::firstResponder();
  if (input) input->insertText(text);
  return input != nullptr;
}

bool TestDriver::pressReturn() {
  TextInput* input = TextInput::firstResponder();
  if (input) input->returnKeyPressed();
  return input != nullptr;
}

Screen* TestDriver::connectScreen(const ScreenProfile& profile) {
  Screen* screen = device().addScreen(profile);
  NotificationCenter::defaultCenter().post(kScreenDidConnectNotification, screen);
  return screen;
}

void TestDriver::disconnectScreen(Screen* screen) {
  // Observers see the screen once more before it goes away.
  if (screen == Screen::mainScreen()) return;
  NotificationCenter::defaultCenter().post(kScreenDidDisconnectNotification, screen);
  device().removeScreen(screen);
}

}  // namespace hostos
