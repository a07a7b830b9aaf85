/*
 * Joins a native view to an engine page: calls on the view are forwarded to the page, and what the
 * page reports is posted to the main run loop before it reaches the view or its delegate. Such a
 * task may run after the view is gone, so it goes through a shared cell holding the view's
 * address, which the destructor clears. Layout and touches flow the other way: size, scale and
 * finger positions are gathered here and handed to the page.
 */
#include "Kits/WebView/WebView.h"

#include <algorithm>
#include <cmath>

#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Device/Screen.h"

namespace webview {
namespace {

// The page's pixels per point: the main screen's (1 before the device has a screen).
double ScreenScale() {
  const hostos::Screen* screen = hostos::Screen::mainScreen();
  return screen && screen->scale() > 0 ? screen->scale() : 1;
}

// A page is at least 1 point each way, so the default empty frame gives a 1 by 1 page, while 320
// stays 320.
double PagePoints(double viewPoints) { return std::max(1.0, viewPoints); }

// Runs `task` on the main thread while the view still exists.
void OnMainThread(const std::shared_ptr<WebView*>& view, std::function<void(WebView&)> task) {
  hostos::RunLoop::main().post([weak = std::weak_ptr<WebView*>(view), task = std::move(task)] {
    std::shared_ptr<WebView*> alive = weak.lock();
    // Two tests, because the page's callback shares the cell: the lock fails once the last owner
    // has let go, and the null covers a destroyed view whose cell is still held.
    if (alive && *alive)
      task(**alive);
  });
}

}  // namespace

WebView::WebView(const hostos::Rect& frame)
    : hostos::View(frame),
      self_(std::make_shared<WebView*>(this)),
      pageWidth_(PagePoints(frame.size.width)),
      pageHeight_(PagePoints(frame.size.height)),
      pageScale_(ScreenScale()) {
  // Made in the body because page_ is declared before self_ and the sizes: in the initializer list
  // it would be built from members not yet initialised.
  page_ = std::make_unique<PageRenderer>(pageWidth_, pageHeight_, pageScale_,
                                         [self = self_](const PageEvent& event) {
                                           OnMainThread(self, [event](WebView& view) { view.deliver(event); });
                                         });
}

WebView::~WebView() {
  *self_ = nullptr;
  // Closed only after the cell is cleared, so a task that runs later finds null and not a
  // half-destroyed view.
  page_->close();
}

void WebView::setScalesPageToFit(bool scales) {
  scalesPageToFit_ = scales;
  page_->setZoomToFit(scales);
}

void WebView::loadRequest(const hostos::UrlRequest& request) { page_->load(request.url.absoluteString()); }

void WebView::loadHTMLString(const std::string& html, const std::optional<hostos::Url>& baseUrl) {
  page_->loadHTML(html, baseUrl ? baseUrl->absoluteString() : "");
}

void WebView::evaluateJavaScript(const std::string& script, std::function<void(const std::string&)> done) {
  page_->evaluate(script, [self = self_, done = std::move(done)](const std::string& result) {
    OnMainThread(self, [done, result](WebView&) {
      if (done)
        done(result);
    });
  });
}

void WebView::layoutSubviews() {
  const double width = PagePoints(bounds().size.width), height = PagePoints(bounds().size.height);
  const double scale = ScreenScale();
  // Exact comparison works since the stored values are copies of the last ones sent. A scale going
  // from 2 to 3 resizes the page even when the points are unchanged.
  if (width == pageWidth_ && height == pageHeight_ && scale == pageScale_)
    return;
  pageWidth_ = width;
  pageHeight_ = height;
  pageScale_ = scale;
  page_->resize(width, height, scale);
}

// Last: the delegate may release the view.
void WebView::deliver(const PageEvent& event) {
  switch (event.kind) {
    case PageEvent::Started:
      loading_ = true;
      if (delegate)
        delegate->webViewDidStartLoad(*this);
      break;
    case PageEvent::Finished:
      loading_ = false;
      pageUrl_ = event.url;
      if (delegate)
        delegate->webViewDidFinishLoad(*this);
      break;
    case PageEvent::Failed:
      // pageUrl_ is left alone, so after a failure it still names the last page that finished.
      // loading_ changes before the delegate is called, which may ask isLoading().
      loading_ = false;
      if (delegate)
        delegate->webViewDidFailLoadWithError(*this, event.error);
      break;
    case PageEvent::Message:
      if (delegate)
        delegate->webViewDidReceiveMessage(*this, event.url);
      break;
  }
}

void WebView::touchesBegan(const hostos::TouchSet& touches, const hostos::Event& event) {
  for (hostos::Touch* touch : touches)
    fingers_.push_back({touch->shared_from_this(), nextFingerId_++});
  sendTouches(touches, event, TouchPoint::Down);
}

void WebView::touchesMoved(const hostos::TouchSet& touches, const hostos::Event& event) {
  sendTouches(touches, event, TouchPoint::Moved);
}

void WebView::touchesEnded(const hostos::TouchSet& touches, const hostos::Event& event) {
  sendTouches(touches, event, TouchPoint::Up);
}

void WebView::touchesCancelled(const hostos::TouchSet& touches, const hostos::Event& event) {
  sendTouches(touches, event, TouchPoint::Up);
}

// One engine touch event per changed touch, listing every finger on the page.
// Fingers that ended leave the list after their event, and so do those the
// device no longer lists.
void WebView::sendTouches(const hostos::TouchSet& touches, const hostos::Event& event, TouchPoint::Phase phase) {
  const auto listed = [](const std::vector<hostos::Touch*>& list, const Finger& finger) {
    return std::find(list.begin(), list.end(), finger.touch.get()) != list.end();
  };
  std::erase_if(fingers_, [&](const Finger& finger) { return !listed(event.allTouches(), finger); });
  for (const hostos::Touch* touch : touches) {
    std::vector<TouchPoint> points;
    // The count of fingers stands for "not found": with two fingers the second one gives 1, while
    // an unknown touch leaves 2 and is skipped below.
    size_t changed = fingers_.size();
    for (const Finger& finger : fingers_) {
      const hostos::Point at = finger.touch->locationInView(this);
      if (finger.touch.get() == touch)
        changed = points.size();
      points.push_back({finger.touch.get() == touch ? phase : TouchPoint::Stationary, finger.id, at.x, at.y});
    }
    if (changed == points.size())
      continue;  // a touch that did not begin here
    // The timestamp is scaled by 1000 and rounded, so 2.0164 becomes 2016; the cast keeps the low
    // 32 bits.
    page_->touch(std::move(points), changed, static_cast<uint32_t>(std::llround(touch->timestamp() * 1000)));
  }
  if (phase == TouchPoint::Up)
    std::erase_if(fingers_, [&](const Finger& finger) { return listed(touches, finger); });
}

}  // namespace webview
