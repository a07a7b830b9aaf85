#pragma once
// The platform's web view: a view of the host's tree that shows a web page
// drawn by the HTML engine (PageRenderer.h) at the view's size and the main
// screen's scale. It loads requests and HTML text (only what LoadPolicy.h
// lets through, within the view's load limits), and the touches that begin
// in it reach the page: a tap follows a link, a drag scrolls. Its delegate
// hears, on the main thread, when a load starts, finishes or fails (with the
// platform's URL error) and what the page sends through the message scheme.
// The page's pixels are the engine's latest frame (copyFrame): whoever
// draws the screen shows them in the view's frame.
//
// Threading: main thread only. Ownership: the delegate is not owned (clear it
// before it goes); the engine's page is released with the view.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kits/HostOS/Graphics/Image.h"
#include "Kits/HostOS/Network/UrlMessages.h"
#include "Kits/HostOS/Views/View.h"
#include "Kits/WebView/LoadPolicy.h"
#include "Kits/WebView/PageRenderer.h"

namespace webview {

class WebView;

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual void webViewDidStartLoad(WebView& view) {}
  virtual void webViewDidFinishLoad(WebView& view) {}
  virtual void webViewDidFailLoadWithError(WebView& view, const hostos::UrlError& error) {}
  // The page navigated to the message scheme; `message` is the URL it wrote.
  virtual void webViewDidReceiveMessage(WebView& view, const std::string& message) {}
};

class WebView : public hostos::View {
 public:
  explicit WebView(const hostos::Rect& frame = {});
  ~WebView() override;

  WebViewDelegate* delegate = nullptr;

  // Whether a page wider than the view is zoomed out to its width.
  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setScalesPageToFit(bool scales);
  void setLoadLimits(const LoadLimits& limits) { page_->setLimits(limits); }

  void loadRequest(const hostos::UrlRequest& request);
  // `baseUrl` resolves the text's relative links; only a web address serves as one.
  void loadHTMLString(const std::string& html, const std::optional<hostos::Url>& baseUrl);
  void stopLoading() { page_->stopLoading(); }
  // `done` receives the script's value as text, on the main thread, unless the view is gone by then.
  void evaluateJavaScript(const std::string& script, std::function<void(const std::string& result)> done);

  bool isLoading() const { return loading_; }
  // The address of the page the last finished load showed ("" before one).
  const std::string& pageUrl() const { return pageUrl_; }

  // The engine's latest frame, when newer than the frame numbered `after`
  // (see PageRenderer::copyFrame): the view's size times the screen's scale.
  uint64_t copyFrame(hostos::Image& image, uint64_t after) const { return page_->copyFrame(image, after); }

  // The page takes the view's size (and the screen's scale) as it lays out.
  void layoutSubviews() override;

  void touchesBegan(const hostos::TouchSet& touches, const hostos::Event& event) override;
  void touchesMoved(const hostos::TouchSet& touches, const hostos::Event& event) override;
  void touchesEnded(const hostos::TouchSet& touches, const hostos::Event& event) override;
  void touchesCancelled(const hostos::TouchSet& touches, const hostos::Event& event) override;

 private:
  struct Finger {
    std::shared_ptr<hostos::Touch> touch;  // kept: the device may drop a touch without ending it
    int id;
  };
  void deliver(const PageEvent& event);
  void sendTouches(const hostos::TouchSet& touches, const hostos::Event& event, TouchPoint::Phase phase);

  std::unique_ptr<PageRenderer> page_;
  // Cleared when the view goes, so that events posted to the main loop find no view.
  std::shared_ptr<WebView*> self_;
  bool scalesPageToFit_ = false;
  bool loading_ = false;
  std::string pageUrl_;
  double pageWidth_, pageHeight_, pageScale_;  // what the page was last given
  std::vector<Finger> fingers_;                 // touches on the page, in the order they began
  int nextFingerId_ = 0;
};

}  // namespace webview
