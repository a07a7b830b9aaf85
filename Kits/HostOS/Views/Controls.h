#pragma once
// The small controls the host shows: buttons, toolbar items and toolbars and
// an activity indicator (the web view is the web-view kit's). Actions are
// plain callbacks run on the main thread when the user (or a test)
// activates the control.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kits/HostOS/Views/View.h"

namespace hostos {

using Action = std::function<void()>;

class Button : public View {
 public:
  explicit Button(int buttonType = 0, const Rect& frame = {}) : View(frame), buttonType(buttonType) {}
  int buttonType;
  std::string title;
  Action action;
  // A touch that ends inside the button fires its action.
  void touchesEnded(const TouchSet& touches, const Event& event) override;
};

class BarButtonItem {
 public:
  enum SystemItem { Done = 0, Cancel = 1 };
  BarButtonItem(SystemItem item, Action action) : systemItem(item), action(std::move(action)) {}
  explicit BarButtonItem(std::shared_ptr<View> customView) : customView(std::move(customView)) {}

  std::optional<SystemItem> systemItem;
  std::shared_ptr<View> customView;
  Action action;
  void activate() const {  // a tap on the item
    if (action) action();
  }
};

class Toolbar : public View {
 public:
  using View::View;
  const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
  // Custom views of the items become subviews of the toolbar.
  void setItems(std::vector<std::shared_ptr<BarButtonItem>> items);

 private:
  std::vector<std::shared_ptr<BarButtonItem>> items_;
};

class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(int style = 0) : style(style) {}
  int style;
  bool hidesWhenStopped = true;
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }

 private:
  bool animating_ = false;
};

}  // namespace hostos
