#pragma once
// Drives the headless device from a test (or a scripted run): boots it with a
// profile and a home folder, and injects what a user and the system would do:
// touches, lifecycle events, rotations, keyboard frames and screens coming and
// going. Everything is delivered synchronously on the calling (main) thread.
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kits/HostOS/Device/Application.h"
#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Device/Keyboard.h"
#include "Kits/HostOS/Device/Motion.h"
#include "Kits/HostOS/Views/Touch.h"

namespace hostos {

inline constexpr const char* kScreenDidConnectNotification = "UIScreenDidConnectNotification";
inline constexpr const char* kScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

struct TouchInput {
  int finger = 0;               // identifies the touch across injections
  TouchPhase phase = TouchPhase::Began;
  Point location;               // key-window coordinates, points
};

// Multi-tap recognition, as the system does it: a touch that begins at most
// this long after the last tap ended, and this close to where it ended,
// counts one tap more (a double tap's second touch has tap count 2).
inline constexpr double kMultiTapInterval = 0.35;  // seconds, on the main run loop's clock
inline constexpr double kMultiTapRadius = 45;      // points

class TestDriver {
 public:
  // Boots the device (asserts on failure: a test's profile must be valid).
  TestDriver(const DeviceProfile& profile, const std::string& homeFolder);
  ~TestDriver();  // ends the application and shuts the device down

  Device& device() { return Device::current(); }
  Application& application();

  // Creates the application with `delegate` (a plain delegate when null).
  Application& start(std::shared_ptr<ApplicationDelegate> delegate);
  bool launch(const LaunchOptions& options = {}) { return application().launch(options); }
  bool activate() { return application().activate(); }
  // Resigning cancels the touches still down, as the system does when it
  // takes the screen from an application (an alert, a call, the home button):
  // their views hear touchesCancelled before the application resigns.
  bool resign() {
    cancelHeldTouches();
    return application().resignActive();
  }
  bool enterBackground() {
    cancelHeldTouches();
    return application().enterBackground();
  }
  bool enterForeground() { return application().enterForeground(); }
  bool terminate() { return application().terminate(); }
  void memoryWarning() { application().receiveMemoryWarning(); }

  // One event carrying these touches; each view gets the touches that began
  // in it, grouped by phase. Touches of fingers that never began are dropped.
  void touches(const std::vector<TouchInput>& inputs);
  void touch(int finger, TouchPhase phase, Point location) { touches({TouchInput{finger, phase, location}}); }
  // The device loses a finger without ending it: later events no longer list it.
  void forgetTouch(int finger) { fingers_.erase(finger); }
  // One event cancelling every touch still down, each where it last was.
  void cancelHeldTouches();

  // One accelerometer sample, delivered to every running motion manager on
  // its operation queue (any thread may inject).
  void accelerometer(double x, double y, double z, double timestamp) {
    MotionManager::deliverAccelerometerSample(AccelerometerData{{x, y, z}, timestamp});
  }

  // The device turns; the interface follows when the controllers allow it.
  bool rotate(InterfaceOrientation o);

  void showKeyboard(const Rect& endFrame, double duration = 0.25) { Keyboard::system().show(endFrame, duration); }
  void hideKeyboard(double duration = 0.25) { Keyboard::system().hide(duration); }

  // Typing into the first responder, and its return key; false when no input is first responder.
  bool typeText(const std::string& text);
  bool pressReturn();

  Screen* connectScreen(const ScreenProfile& profile);
  void disconnectScreen(Screen* screen);

 private:
  std::unique_ptr<Application> app_;
  // The tap count a touch beginning now at `location` has.
  int tapCountAt(Point location) const;

  struct LastTap {
    Point location;           // key-window coordinates, points
    double endTime = 0;       // seconds, main run loop clock
    int tapCount = 0;         // 0: no tap to continue
  };

  std::map<int, std::shared_ptr<Touch>> fingers_;
  double eventTime_ = 0;
  LastTap lastTap_;
};

}  // namespace hostos
