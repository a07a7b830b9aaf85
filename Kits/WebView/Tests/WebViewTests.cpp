// The platform's web view in a window of a booted device with a retina
// screen: its delegate hears the engine's reports on the main thread,
// injected touches that begin in it reach the page, the page follows the
// view's size, and a wide page is scaled to fit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/WebView/Tests/Support/PageWatch.h"
#include "Kits/WebView/Tests/Support/RetinaDevice.h"
#include "Kits/WebView/Tests/Support/TestSite.h"
#include "Kits/WebView/WebView.h"

namespace {

using webview_test::Near;
using webview_test::PixelAt;
using webview_test::Rgb;

// What the delegate heard, and on which thread.
struct Recorder : webview::WebViewDelegate {
  std::vector<std::string> heard;
  bool offMainThread = false;
  const std::thread::id main = std::this_thread::get_id();

  void note(const std::string& what) {
    offMainThread |= std::this_thread::get_id() != main;
    heard.push_back(what);
  }
  void webViewDidStartLoad(webview::WebView&) override { note("start"); }
  void webViewDidFinishLoad(webview::WebView& view) override { note("finish " + view.pageUrl()); }
  void webViewDidFailLoadWithError(webview::WebView&, const hostos::UrlError& error) override {
    note("fail " + error.localizedDescription);
  }
  void webViewDidReceiveMessage(webview::WebView&, const std::string& message) override { note("message " + message); }
};

class PlatformWebView : public testing::Test {
 protected:
  PlatformWebView() {
    // The page below a 60-point header, as the app lays it out.
    view = std::make_shared<webview::WebView>(hostos::makeRect(0, 60, 320, 420));
    view->delegate = &recorder;
    window->addSubview(view);
  }
  ~PlatformWebView() override { view->delegate = nullptr; }

  bool Heard(const std::string& what) {
    return hostos::RunLoop::main().runUntil(
        [&] { return std::find(recorder.heard.begin(), recorder.heard.end(), what) != recorder.heard.end(); },
        webview_test::kWaitSeconds);
  }

  // The view's frame once `shows` holds for it.
  bool FrameShowing(const std::function<bool(const hostos::Image&)>& shows, hostos::Image& frame) {
    uint64_t seen = 0;
    return hostos::RunLoop::main().runUntil(
        [&] {
          const uint64_t latest = view->copyFrame(frame, seen);
          const bool fresh = latest != seen;
          seen = latest;
          return fresh && shows(frame);
        },
        webview_test::kWaitSeconds);
  }

  webview_test::RetinaDevice device;
  hostos::TestDriver& driver = device.driver;
  std::unique_ptr<hostos::Window>& window = device.window;
  Recorder recorder;
  std::shared_ptr<webview::WebView> view;
};

TEST_F(PlatformWebView, TheDelegateHearsTheEnginesReportsOnTheMainThread) {
  const std::string page = webview_test::TestSite::shared().url("page.html");
  view->loadRequest(hostos::UrlRequest(*hostos::Url::parse(page)));
  ASSERT_TRUE(Heard("finish " + page));
  EXPECT_FALSE(view->isLoading());
  view->loadRequest(hostos::UrlRequest(*hostos::Url::parse(webview_test::UnreachableUrl())));
  ASSERT_TRUE(Heard("fail Could not connect to the server."));
  EXPECT_EQ(view->pageUrl(), page) << "a failed load leaves the page shown";
  std::optional<std::string> title;
  view->evaluateJavaScript("location.href = 'kyvex://note'; document.title", [&](const std::string& t) { title = t; });
  ASSERT_TRUE(Heard("message kyvex://note"));
  ASSERT_TRUE(hostos::RunLoop::main().runUntil([&] { return title.has_value(); }, webview_test::kWaitSeconds));
  EXPECT_EQ(*title, "First page");
  EXPECT_EQ(recorder.heard.front(), "start");
  EXPECT_FALSE(recorder.offMainThread);
}

TEST_F(PlatformWebView, TouchesThatBeginInTheViewReachThePage) {
  view->loadRequest(hostos::UrlRequest(*hostos::Url::parse(webview_test::TestSite::shared().url("page.html"))));
  hostos::Image frame;
  ASSERT_TRUE(FrameShowing([](const hostos::Image& f) { return Near(PixelAt(f, 160, 400, 2), {0, 0, 200}); }, frame));
  EXPECT_EQ(frame.width, 640);
  EXPECT_EQ(frame.height, 840);

  // A drag up by 300 points (window coordinates), a move a frame, scrolls
  // the long body into the view's top.
  const auto frameLater = [] { hostos::RunLoop::main().runUntil([] { return false; }, 1.0 / 60); };
  driver.touch(0, hostos::TouchPhase::Began, {160, 420});
  for (int y = 390; y >= 120; y -= 30) {
    frameLater();
    driver.touch(0, hostos::TouchPhase::Moved, {160, double(y)});
  }
  frameLater();
  driver.touch(0, hostos::TouchPhase::Ended, {160, 120});
  EXPECT_TRUE(FrameShowing([](const hostos::Image& f) { return Near(PixelAt(f, 50, 10, 2), {0, 0, 200}); }, frame));

  // On the page loaded again (a tap would only stop a scroll still moving), a
  // tap on the link (60 points below the view's top) follows it.
  recorder.heard.clear();
  view->loadRequest(hostos::UrlRequest(*hostos::Url::parse(webview_test::TestSite::shared().url("page.html"))));
  ASSERT_TRUE(Heard("finish " + webview_test::TestSite::shared().url("page.html")));
  ASSERT_TRUE(FrameShowing([](const hostos::Image& f) { return Near(PixelAt(f, 300, 80, 2), {0, 160, 0}); }, frame));
  driver.touch(1, hostos::TouchPhase::Began, {40, 110});
  driver.touch(1, hostos::TouchPhase::Ended, {40, 110});
  EXPECT_TRUE(Heard("finish " + webview_test::TestSite::shared().url("second.html")));
}

TEST_F(PlatformWebView, ThePageFollowsTheViewsSizeAndAWidePageIsScaledToFit) {
  view->setScalesPageToFit(true);
  // 640 CSS pixels wide: red on the left half, green on the right.
  view->loadHTMLString("<body style='margin:0'><div style='width:640px;height:200px;"
                       "background:linear-gradient(to right, red 50%, lime 50%)'></div></body>",
                       std::nullopt);
  hostos::Image frame;
  EXPECT_TRUE(FrameShowing([](const hostos::Image& f) { return Near(PixelAt(f, 300, 20, 2), {0, 255, 0}); }, frame))
      << "the right half in view";
  view->setFrame(hostos::makeRect(0, 0, 320, 480));
  view->layoutIfNeeded();
  EXPECT_TRUE(FrameShowing([](const hostos::Image& f) { return f.height == 960; }, frame));
}

}  // namespace
