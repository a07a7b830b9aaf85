/*
 * Checks page loading and the script answers against an HTTP server on the local machine, so no
 * outside network is needed. The script queue is replaced by a function that records each message
 * in a global list, which the entry point test empties first and then compares in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Kits/HostOS/Tests/Support/LoopbackServer.h"
#include "Kits/WebView/PageLoader.h"
#include "Kits/WebView/ScriptEntryPoints.h"

namespace {

using hostos_test::HttpRequest;
using hostos_test::LoopbackServer;

// What the kit queued for scripts: (object, method, argument).
std::vector<std::vector<std::string>> g_Queued;

}  // namespace

// The player's queue, recorded here.
extern "C" void QueueScriptMessage(const char* objectName, const char* methodName, const char* argument) {
  // The texts are copied into strings, so the record outlives the caller's pointers.
  g_Queued.push_back({objectName, methodName, argument});
}

// A 404 response arrives intact, yet it must count as a failure. Only the start of the error is
// compared, leaving the wording after the status free.
TEST(PageLoader, PagesLoadAndStatusesFromFourHundredFail) {
  LoopbackServer server([](const HttpRequest& request) {
    return request.target == "/page.html" ? hostos_test::httpResponse(200, "<html>page</html>")
                                          : hostos_test::httpResponse(404, "missing");
  });
  webview::PageLoad page = webview::LoadPage(server.url("/page.html"));
  EXPECT_TRUE(page.loaded);
  EXPECT_EQ(page.error, "");
  webview::PageLoad missing = webview::LoadPage(server.url("/gone.html"));
  EXPECT_FALSE(missing.loaded);
  EXPECT_EQ(missing.error.rfind("HTTP 404", 0), 0u) << missing.error;
}

TEST(PageLoader, UnreachableHostsAndBadUrlsFailWithATextSayingWhy) {
  int port;
  {
    // The server exists just long enough to obtain a port; once the scope ends nothing listens
    // there, so the connection should be refused.
    LoopbackServer gone([](const HttpRequest&) { return std::string(); });
    port = gone.port();
  }
  webview::PageLoad refused = webview::LoadPage("http://127.0.0.1:" + std::to_string(port) + "/", 5);
  EXPECT_FALSE(refused.loaded);
  EXPECT_FALSE(refused.error.empty());
  webview::PageLoad bad = webview::LoadPage("not a url");
  EXPECT_FALSE(bad.loaded);
  EXPECT_EQ(bad.error.rfind("bad URL", 0), 0u) << bad.error;
}

TEST(WebViewEntryPoints, AnswersGoToTheViewsObjectThroughTheScriptQueue) {
  LoopbackServer server([](const HttpRequest&) { return hostos_test::httpResponse(500, "broken"); });
  g_Queued.clear();
  KyvexWebViewLoad("Screen/View", server.url("/").c_str());
  // Waiting here puts the load's answer in the queue before the later calls add theirs, which the
  // fixed indexes below rely on.
  KyvexWebViewWaitForLoads();
  KyvexWebViewEvaluate("Screen/View", "document.title");
  KyvexWebViewPostPageMessage("Screen/View", "kyvex://close?now=1");
  KyvexWebViewRequestClose("Screen/View");
  // ASSERT rather than EXPECT: with fewer messages the indexing below would run past the end.
  ASSERT_EQ(g_Queued.size(), 4u);
  EXPECT_EQ(g_Queued[0][0], "Screen/View");
  EXPECT_EQ(g_Queued[0][1], "OnKitLoaded");
  // The leading 0 is the failure mark and "HTTP 500" begins the error text.
  EXPECT_EQ(g_Queued[0][2].rfind("0HTTP 500", 0), 0u) << g_Queued[0][2];
  EXPECT_EQ(g_Queued[1], (std::vector<std::string>{"Screen/View", "OnKitScriptFinished", ""}));
  // A close address posted as a page message is expected unchanged under OnKitMessage; the
  // explicit close request gives the separate, empty answer after it.
  EXPECT_EQ(g_Queued[2], (std::vector<std::string>{"Screen/View", "OnKitMessage", "kyvex://close?now=1"}));
  EXPECT_EQ(g_Queued[3], (std::vector<std::string>{"Screen/View", "OnKitCloseRequested", ""}));
  EXPECT_EQ(KyvexWebViewRootViewHeight(), 0.0f) << "no device, no screen";
}
