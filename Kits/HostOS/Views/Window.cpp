/*
 * Shows a root controller's view inside a window, sized to its bounds. A controller set while the
 * window is hidden waits for makeKeyAndVisible; one set later goes in at once.
 */
#include "Kits/HostOS/Views/Window.h"

#include "Kits/HostOS/Device/Application.h"
#include "Kits/HostOS/Device/Screen.h"
#include "Kits/HostOS/Views/ViewController.h"

namespace hostos {

Window::Window(const Rect& frame) : View(frame), screen_(Screen::mainScreen()) {
  hidden = true;  // until made visible
  if (screen_) setContentScaleFactor(screen_->scale());
}

Window::~Window() {
  // Otherwise the application would still point at a destroyed window.
  if (Application* app = Application::shared(); app && app->keyWindow() == this) app->setKeyWindow(nullptr);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  // Without the isViewLoaded check, view() would load a view just to remove it.
  if (rootViewController_ && rootViewController_->isViewLoaded()) rootViewController_->view().removeFromSuperview();
  rootViewController_ = std::move(controller);
  if (rootViewController_ && !hidden) {
    auto view = rootViewController_->viewPointer();
    view->setFrame(bounds());
    addSubview(view);
    // isKeyWindow is true only when an application exists, so shared() is not null here.
    if (isKeyWindow()) Application::shared()->turnToAllowedOrientation();
  }
}

void Window::makeKeyAndVisible() {
  const bool wasHidden = hidden;
  hidden = false;
  if (Application* app = Application::shared()) app->setKeyWindow(this);
  // Calling this on a visible window makes it key again without repeating the appearance
  // callbacks.
  if (!rootViewController_ || !wasHidden) return;
  rootViewController_->viewWillAppear(false);
  auto view = rootViewController_->viewPointer();
  view->setFrame(bounds());
  addSubview(view);
  rootViewController_->viewDidAppear(false);
}

bool Window::isKeyWindow() const {
  Application* app = Application::shared();
  return app && app->keyWindow() == this;
}

}  // namespace hostos
