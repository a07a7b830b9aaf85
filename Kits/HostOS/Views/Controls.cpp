/*
 * Gives the controls their behaviour: a button fires at most once per touchesEnded call, however
 * many touches end inside it, and a toolbar swaps its items' custom views along with the items.
 */
#include "Kits/HostOS/Views/Controls.h"

namespace hostos {

void Button::touchesEnded(const TouchSet& touches, const Event& event) {
  for (Touch* touch : touches) {
    if (bounds().contains(touch->locationInView(this))) {
      if (action) action();
      return;
    }
  }
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
  // A custom view that has since moved to another superview stays there.
  for (const auto& item : items_)
    if (item->customView && item->customView->superview() == this) item->customView->removeFromSuperview();
  items_ = std::move(items);
  for (const auto& item : items_)
    if (item->customView) addSubview(item->customView);
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  hidden = false;
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped) hidden = true;
}

}  // namespace hostos
