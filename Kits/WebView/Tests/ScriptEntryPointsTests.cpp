// The managed layer's entry points over a booted device: a view's answers
// through the script queue, its frame in the engine's texture order, its
// place in the key window, and its release.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/WebView/PageRenderer.h"
#include "Kits/WebView/ScriptEntryPoints.h"
#include "Kits/WebView/Tests/Support/PageWatch.h"
#include "Kits/WebView/Tests/Support/RetinaDevice.h"
#include "Kits/WebView/Tests/Support/TestSite.h"

namespace {

using Message = std::vector<std::string>;  // object, method, argument
std::vector<Message> g_Queued;

}  // namespace

// The player's queue, recorded here.
extern "C" void QueueScriptMessage(const char* objectName, const char* methodName, const char* argument) {
  g_Queued.push_back({objectName, methodName, argument});
}

namespace {

class WebViewEntryPoints : public testing::Test {
 protected:
  WebViewEntryPoints() { g_Queued.clear(); }

  // Turns the main loop until the queue holds `count` messages.
  bool Queued(size_t count) {
    return hostos::RunLoop::main().runUntil([&] { return g_Queued.size() >= count; }, webview_test::kWaitSeconds);
  }

  webview_test::RetinaDevice device;
  std::unique_ptr<hostos::Window>& window = device.window;
};

TEST_F(WebViewEntryPoints, AViewAnswersItsObjectThroughTheScriptQueue) {
  const int view = KyvexWebViewCreate("/Screen/View");
  ASSERT_GT(view, 0);
  KyvexWebViewLoad(view, webview_test::TestSite::shared().url("page.html").c_str());
  ASSERT_TRUE(Queued(1));
  EXPECT_EQ(g_Queued[0], (Message{"/Screen/View", "OnKitLoaded", "1"}));
  KyvexWebViewEvaluate(view, "document.title");
  ASSERT_TRUE(Queued(2));
  EXPECT_EQ(g_Queued[1], (Message{"/Screen/View", "OnKitScriptFinished", "First page"}));
  // Each script answers with its value (the address it set) besides the message it causes.
  const auto queuedFrom = [](size_t first, const Message& message) {
    return std::find(g_Queued.begin() + first, g_Queued.end(), message) != g_Queued.end();
  };
  KyvexWebViewEvaluate(view, "location.href = 'kyvex://note?text=hi'");
  ASSERT_TRUE(Queued(4));
  EXPECT_TRUE(queuedFrom(2, {"/Screen/View", "OnKitMessage", "kyvex://note?text=hi"}));
  KyvexWebViewEvaluate(view, "location.href = 'kyvex://close'");
  ASSERT_TRUE(Queued(6));
  EXPECT_TRUE(queuedFrom(4, {"/Screen/View", "OnKitCloseRequested", ""}));
  KyvexWebViewLoad(view, "file:///etc/passwd");
  KyvexWebViewLoad(view, webview_test::UnreachableUrl().c_str());
  ASSERT_TRUE(Queued(8));
  EXPECT_EQ(g_Queued[6], (Message{"/Screen/View", "OnKitLoaded", "0unsupported URL"}));
  EXPECT_EQ(g_Queued[7], (Message{"/Screen/View", "OnKitLoaded", "0Could not connect to the server."}));
  KyvexWebViewRelease(view);
}

TEST_F(WebViewEntryPoints, AShownViewLiesInTheKeyWindowInsideItsInsetsAndCopiesItsFrameBottomUp) {
  // The engine lets a released page go in its own time: wait for earlier
  // tests' pages, so that this one's release is the one counted.
  ASSERT_TRUE(webview_test::WaitUntil([] { return webview::PageRenderer::liveCount() == 0; }))
      << "earlier pages are held";
  const int view = KyvexWebViewCreate("/Screen/View");
  EXPECT_EQ(KyvexWebViewCount(), 1);
  EXPECT_EQ(KyvexWebViewRootViewHeight(), 480.0f);
  KyvexWebViewSetInsets(view, 60, 0, 0, 0);
  KyvexWebViewLoad(view, webview_test::TestSite::shared().url("page.html").c_str());
  ASSERT_TRUE(Queued(1));
  EXPECT_EQ(window->subviews().size(), 1u) << "not shown yet";
  KyvexWebViewShow(view);
  ASSERT_EQ(window->subviews().size(), 2u);
  const hostos::View& shown = *window->subviews().back();
  EXPECT_EQ(shown.frame(), hostos::makeRect(0, 60, 320, 420));
  EXPECT_EQ(window->hitTest({160, 100}), &shown) << "touches there reach the page";

  // 640 x 840 pixels at the screen's scale, the page's top row last.
  std::vector<uint8_t> pixels(640 * 840 * 4);
  int width = 0, height = 0;
  int64_t frame = 0;
  EXPECT_TRUE(webview_test::WaitUntil([&] {
    if (KyvexWebViewCopyFrame(view, pixels.data(), 640 * 840, &width, &height, &frame) == 0 || height != 840)
      return false;
    const uint8_t* topLeft = &pixels[(static_cast<size_t>(839) * 640 + 10) * 4];  // the link block
    return topLeft[0] == 0 && topLeft[1] == 160 && topLeft[2] == 0;
  }));
  EXPECT_EQ(width, 640);
  EXPECT_GT(frame, 0);
  int64_t later = frame + 1000000;
  EXPECT_EQ(KyvexWebViewCopyFrame(view, pixels.data(), 640 * 840, &width, &height, &later), 0) << "nothing newer";
  EXPECT_EQ(later, frame + 1000000);
  int64_t none = 0;
  EXPECT_EQ(KyvexWebViewCopyFrame(view, pixels.data(), 10, &width, &height, &none), 640 * 840) << "no room";
  EXPECT_EQ(none, 0);

  KyvexWebViewHide(view);
  EXPECT_EQ(window->subviews().size(), 1u);
  KyvexWebViewRelease(view);
  EXPECT_EQ(KyvexWebViewCount(), 0);
  EXPECT_TRUE(webview_test::WaitUntil([] { return webview::PageRenderer::liveCount() == 0; }));
}

}  // namespace
