#pragma once
// A booted device whose one screen is 320 x 480 points at scale 2, with a
// running application and a key window the size of the screen (its root
// view controller's view in it), for the web view tests that place views.
//
// Threading: main thread.
#include <memory>

#include "Kits/HostOS/Device/Screen.h"
#include "Kits/HostOS/Device/TestDriver.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Kits/HostOS/Views/ViewController.h"
#include "Kits/HostOS/Views/Window.h"

namespace webview_test {

struct RetinaDevice {
  RetinaDevice() : driver(Profile(), home.path()) {
    driver.start(nullptr);
    window = std::make_unique<hostos::Window>(hostos::Screen::mainScreen()->bounds());
    window->setRootViewController(std::make_shared<hostos::ViewController>());
    window->makeKeyAndVisible();
  }

  static hostos::DeviceProfile Profile() {
    hostos::DeviceProfile profile;
    profile.screens[0].scale = 2;
    return profile;
  }

  hostos_test::TempFolder home;
  hostos::TestDriver driver;
  std::unique_ptr<hostos::Window> window;
};

}  // namespace webview_test
