#pragma once
// The application object and its delegate. The device (`ApplicationMain`, or
// a `TestDriver` in tests) drives the lifecycle; each step calls the delegate
// first and then posts the matching notification, in the order UIKit gives:
//   launch:      willFinishLaunching, didFinishLaunching (+ DidFinishLaunching)
//   activate:    didBecomeActive                          (+ DidBecomeActive)
//   resign:      willResignActive                         (+ WillResignActive)
//   background:  [resign,] didEnterBackground             (+ DidEnterBackground)
//   foreground:  willEnterForeground, then activate       (+ WillEnterForeground)
//   terminate:   [resign,] willTerminate                  (+ WillTerminate)
// A step that does not fit the current state is refused (logged, returns false).
// Main thread only.
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kits/HostOS/Views/Geometry.h"
#include "Kits/HostOS/Device/Orientation.h"

namespace hostos {

class Application;
class Window;
class ViewController;
class Url;

using Dictionary = std::map<std::string, std::any>;

struct LaunchOptions {
  std::any localNotification;             // empty when not launched from one
  std::optional<Dictionary> remoteNotification;
};

// Notification names (the platform's own).
inline constexpr const char* kDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* kDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* kDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* kDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr const char* kDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool willFinishLaunching(Application& app, const LaunchOptions& options) { return true; }
  virtual bool didFinishLaunching(Application& app, const LaunchOptions& options) { return true; }
  virtual void didBecomeActive(Application& app) {}
  virtual void willResignActive(Application& app) {}
  virtual void didEnterBackground(Application& app) {}
  virtual void willEnterForeground(Application& app) {}
  virtual void willTerminate(Application& app) {}
  virtual void didReceiveMemoryWarning(Application& app) {}
  virtual unsigned supportedInterfaceOrientationsForWindow(Application& app, Window* window) { return kAllOrientations; }
  virtual bool openURL(Application& app, const Url& url, const std::optional<std::string>& sourceApplication,
                       const std::any& annotation) { return false; }
  virtual void didReceiveLocalNotification(Application& app, const std::any& notification) {}
  virtual void didReceiveRemoteNotification(Application& app, const Dictionary& payload) {}
  virtual void didRegisterForRemoteNotifications(Application& app, const std::vector<uint8_t>& deviceToken) {}
  virtual void didFailToRegisterForRemoteNotifications(Application& app, const std::string& error) {}
};

class Application {
 public:
  enum class State { NotRunning, Inactive, Active, Background };

  explicit Application(std::shared_ptr<ApplicationDelegate> delegate);
  ~Application();
  static Application* shared();  // the live application, or null

  ApplicationDelegate* delegate() const { return delegate_.get(); }
  State state() const { return state_; }
  Window* keyWindow() const { return keyWindow_; }
  void setKeyWindow(Window* window) { keyWindow_ = window; }

  Rect statusBarFrame() const;  // zero when hidden
  bool statusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
  InterfaceOrientation statusBarOrientation() const { return statusBarOrientation_; }
  void setStatusBarOrientation(InterfaceOrientation o) { statusBarOrientation_ = o; }
  bool idleTimerDisabled = false;

  // Lifecycle steps (see the table above).
  bool launch(const LaunchOptions& options = {});
  bool activate();
  bool resignActive();
  bool enterBackground();
  bool enterForeground();
  bool terminate();
  void receiveMemoryWarning();
  bool openURL(const Url& url, const std::optional<std::string>& sourceApplication, const std::any& annotation);
  void receiveLocalNotification(const std::any& notification);
  void receiveRemoteNotification(const Dictionary& payload);
  void registeredForRemoteNotifications(const std::vector<uint8_t>& deviceToken);
  void failedToRegisterForRemoteNotifications(const std::string& error);

  // Turns the interface to `o` when the key window's top controller and the
  // delegate allow it; calls the rotation callbacks of the system version.
  bool rotateInterface(InterfaceOrientation o);
  // After the key window took a new root controller: when the top controller
  // does not allow the interface's orientation, the interface turns to the
  // first one it and the delegate allow (portrait, landscape left, landscape
  // right, upside down), whatever its autorotation says, as the system
  // turns to a controller that fixes its orientation.
  void turnToAllowedOrientation();

 private:
  bool refuse(const char* step) const;
  // The orientations the key window's top controller and the delegate both allow.
  unsigned allowedOrientations(Window& window, ViewController& top);
  // Turns the interface from the root's orientation to `to`, with the
  // callbacks (both non-null: the key window and its root controller).
  void turnInterface(Window* window, ViewController* root, InterfaceOrientation to);
  void post(const char* name) const;

  std::shared_ptr<ApplicationDelegate> delegate_;
  State state_ = State::NotRunning;
  Window* keyWindow_ = nullptr;
  bool statusBarHidden_ = false;
  InterfaceOrientation statusBarOrientation_ = InterfaceOrientation::Portrait;
};

// Boots the device from the command line (see DeviceProfile and "--home="),
// creates the application with the delegate class registered under
// `delegateClassName`, launches and activates it and runs the main run loop
// until it terminates. Returns 0, or 1 after printing why it could not start.
int ApplicationMain(int argc, const char* const* argv, const std::string& delegateClassName);

}  // namespace hostos
