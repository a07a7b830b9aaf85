#include "Kits/HostOS/Device/Application.h"

#include <cstdio>

#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/HostOS/Core/ClassRegistry.h"
#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Views/ViewController.h"
#include "Kits/HostOS/Views/Window.h"

namespace hostos {
namespace {
Application*& sharedSlot() {
  static Application* app = nullptr;
  return app;
}
}  // namespace

Application::Application(std::shared_ptr<ApplicationDelegate> delegate) : delegate_(std::move(delegate)) {
  if (!delegate_) delegate_ = std::make_shared<ApplicationDelegate>();
  sharedSlot() = this;
}

Application::~Application() {
  if (sharedSlot() == this) sharedSlot() = nullptr;
}

Application* Application::shared() { return sharedSlot(); }

Rect Application::statusBarFrame() const {
  Screen* screen = Screen::mainScreen();
  if (statusBarHidden_ || !screen || !Device::currentOrNull()) return {};
  return makeRect(0, 0, screen->bounds().size.width, Device::current().profile().statusBarHeight);
}

bool Application::refuse(const char* step) const {
  static const char* names[] = {"not running", "inactive", "active", "in the background"};
  systemLog("application: cannot %s while %s", step, names[static_cast<int>(state_)]);
  return false;
}

void Application::post(const char* name) const { NotificationCenter::defaultCenter().post(name, this); }

bool Application::launch(const LaunchOptions& options) {
  if (state_ != State::NotRunning) return refuse("launch");
  state_ = State::Inactive;
  delegate_->willFinishLaunching(*this, options);
  delegate_->didFinishLaunching(*this, options);
  post(kDidFinishLaunchingNotification);
  return true;
}

bool Application::activate() {
  if (state_ != State::Inactive) return refuse("become active");
  state_ = State::Active;
  delegate_->didBecomeActive(*this);
  post(kDidBecomeActiveNotification);
  return true;
}

bool Application::resignActive() {
  if (state_ != State::Active) return refuse("resign active");
  state_ = State::Inactive;
  delegate_->willResignActive(*this);
  post(kWillResignActiveNotification);
  return true;
}

bool Application::enterBackground() {
  if (state_ == State::Active) resignActive();
  if (state_ != State::Inactive) return refuse("enter the background");
  state_ = State::Background;
  delegate_->didEnterBackground(*this);
  post(kDidEnterBackgroundNotification);
  return true;
}

bool Application::enterForeground() {
  if (state_ != State::Background) return refuse("enter the foreground");
  state_ = State::Inactive;
  delegate_->willEnterForeground(*this);
  post(kWillEnterForegroundNotification);
  return activate();
}

bool Application::terminate() {
  if (state_ == State::Active) resignActive();
  if (state_ == State::NotRunning) return refuse("terminate");
  delegate_->willTerminate(*this);
  post(kWillTerminateNotification);
  state_ = State::NotRunning;
  RunLoop::main().stop();
  return true;
}

void Application::receiveMemoryWarning() {
  delegate_->didReceiveMemoryWarning(*this);
  post(kDidReceiveMemoryWarningNotification);
}

bool Application::openURL(const Url& url, const std::optional<std::string>& sourceApplication,
                          const std::any& annotation) {
  return delegate_->openURL(*this, url, sourceApplication, annotation);
}

void Application::receiveLocalNotification(const std::any& notification) {
  delegate_->didReceiveLocalNotification(*this, notification);
}

void Application::receiveRemoteNotification(const Dictionary& payload) {
  delegate_->didReceiveRemoteNotification(*this, payload);
}

void Application::registeredForRemoteNotifications(const std::vector<uint8_t>& deviceToken) {
  delegate_->didRegisterForRemoteNotifications(*this, deviceToken);
}

void Application::failedToRegisterForRemoteNotifications(const std::string& error) {
  delegate_->didFailToRegisterForRemoteNotifications(*this, error);
}

unsigned Application::allowedOrientations(Window& window, ViewController& top) {
  return top.supportedInterfaceOrientations() & delegate_->supportedInterfaceOrientationsForWindow(*this, &window);
}

bool Application::rotateInterface(InterfaceOrientation to) {
  Window* window = keyWindow_;
  ViewController* root = window ? window->rootViewController() : nullptr;
  if (!root) return false;
  ViewController* top = root->topController();
  if (to == root->interfaceOrientation() || !top->shouldAutorotate() ||
      !(allowedOrientations(*window, *top) & orientationMask(to)))
    return false;
  turnInterface(window, root, to);
  return true;
}

void Application::turnToAllowedOrientation() {
  Window* window = keyWindow_;
  ViewController* root = window ? window->rootViewController() : nullptr;
  if (!root) return;
  root->setInterfaceOrientation(statusBarOrientation_);
  const unsigned allowed = allowedOrientations(*window, *root->topController());
  if (allowed & orientationMask(statusBarOrientation_)) return;
  for (InterfaceOrientation to : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeLeft,
                                  InterfaceOrientation::LandscapeRight, InterfaceOrientation::PortraitUpsideDown}) {
    if (allowed & orientationMask(to)) {
      turnInterface(window, root, to);
      return;
    }
  }
}

void Application::turnInterface(Window* window, ViewController* root, InterfaceOrientation to) {
  const InterfaceOrientation from = root->interfaceOrientation();
  const double duration = 0.3;  // seconds, reported to the callbacks only
  const bool swap = isLandscape(from) != isLandscape(to);
  const std::vector<ViewController*> chain = [root] {
    std::vector<ViewController*> all;
    for (ViewController* c = root; c; c = c->presentedViewController()) all.push_back(c);
    return all;
  }();

  if (Device::current().systemVersionAtLeast("8.0")) {
    Size size = window->bounds().size;
    if (swap) size = {size.height, size.width};
    TransitionCoordinator coordinator(AffineTransform::rotation(rotationAngle(to) - rotationAngle(from)), duration);
    for (ViewController* c : chain) c->sendWillTransition(size, coordinator);
    if (Screen* screen = window->screen()) screen->setLandscape(isLandscape(to));
    window->setFrame(makeRect(0, 0, size.width, size.height));
    for (ViewController* c : chain) {
      c->setInterfaceOrientation(to);
      c->view().setFrame(window->bounds());
    }
    statusBarOrientation_ = to;
    coordinator.runAnimations();
    window->layoutIfNeeded();
    coordinator.runCompletions();
    return;
  }

  // Before system version 8 the window stays portrait; the root view turns.
  for (ViewController* c : chain) c->sendWillRotate(to, duration);
  const Size portrait = window->bounds().size;
  View& rootView = root->view();
  rootView.setTransform(AffineTransform::rotation(rotationAngle(to)));
  rootView.setBounds(isLandscape(to) ? makeRect(0, 0, portrait.height, portrait.width)
                                     : makeRect(0, 0, portrait.width, portrait.height));
  rootView.setCenter({portrait.width / 2, portrait.height / 2});
  for (ViewController* c : chain) {
    c->setInterfaceOrientation(to);
    if (c != root) c->view().setFrame(rootView.bounds());
  }
  statusBarOrientation_ = to;
  for (ViewController* c : chain) c->willAnimateRotationToInterfaceOrientation(to, duration);
  window->layoutIfNeeded();
  for (ViewController* c : chain) c->sendDidRotate(from);
}

int ApplicationMain(int argc, const char* const* argv, const std::string& delegateClassName) {
  DeviceProfile profile;
  std::string error, home = ".", bundle = ".";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--home=")) home = arg.substr(7);
    if (arg.starts_with("--bundle=")) bundle = arg.substr(9);
  }
  if (!profile.applyCommandLine(argc, argv, error) || !Device::boot(profile, home, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Bundle::setMainBundle(std::make_shared<Bundle>(bundle));
  auto delegate = ClassRegistry<ApplicationDelegate>::instance().create(delegateClassName);
  if (!delegate) {
    std::fprintf(stderr, "Unable to instantiate the application delegate class '%s'\n", delegateClassName.c_str());
    return 1;
  }
  Application app(delegate);
  app.launch();
  app.activate();
  if (app.state() != Application::State::NotRunning) RunLoop::main().run();
  return 0;
}

}  // namespace hostos
