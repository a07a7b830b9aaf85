#pragma once
// The root of a view tree, shown on one screen. `makeKeyAndVisible` makes it
// the application's key window and puts its root view controller's view in
// it, sized to the window. Main thread only.
#include <memory>

#include "Kits/HostOS/Views/View.h"

namespace hostos {

class Screen;
class ViewController;

class Window : public View {
 public:
  explicit Window(const Rect& frame = {});
  ~Window() override;

  Screen* screen() const { return screen_; }
  void setScreen(Screen* screen) { screen_ = screen; }
  ViewController* rootViewController() const { return rootViewController_.get(); }
  void setRootViewController(std::shared_ptr<ViewController> controller);
  void makeKeyAndVisible();
  bool isKeyWindow() const;

 private:
  Screen* screen_;
  std::shared_ptr<ViewController> rootViewController_;
};

}  // namespace hostos
