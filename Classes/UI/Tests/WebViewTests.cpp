// The web view overlay (loading, the error page, closing) and requests sent
// on an operation queue against a loopback server.
#include <gtest/gtest.h>

#include <future>

#include "Classes/UI/Tests/UITestSupport.h"
#include "Classes/UI/UrlConnectionExtended.h"
#include "Classes/UI/WebViewController.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Tests/Support/LoopbackServer.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/PlayerPause.h"

namespace
{
class WebViewTest : public ui_test::HostUITest
{
protected:
    void TearDown() override
    {
        if (Object* build = GetManagerContext().GetManager(kBuildSettingsSlot))
        {
            GetManagerContext().SetManager(kBuildSettingsSlot, nullptr);
            DestroyObjectByInstanceID(build->GetInstanceID());
        }
        ResetPlayerPauseState();
    }
    bool Shown() const { return overlay.webView()->window() == window.get() && overlay.closeButton()->window() == window.get(); }

    WebViewController overlay;
};

TEST_F(WebViewTest, LoadingShowsTheOverlayWithTheStatusBar)
{
    driver.application().setStatusBarHidden(true);
    ASSERT_TRUE(overlay.load("https://example.com/page?x=1"));
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(driver.application().statusBarHidden());
    ASSERT_TRUE(overlay.webView()->lastRequest.has_value());
    EXPECT_EQ(overlay.webView()->lastRequest->url.absoluteString(), "https://example.com/page?x=1");
    EXPECT_EQ(overlay.webView()->frame(), hostos::makeRect(0, 16, 320, 432));
    EXPECT_EQ(overlay.closeButton()->frame(), hostos::makeRect(0, 448, 320, 32));
    EXPECT_EQ(overlay.closeButton()->title, "Close");
    EXPECT_TRUE(overlay.webView()->scalesPageToFit);
}

TEST_F(WebViewTest, OnlyWebPagesAreLoaded)
{
    std::vector<std::string> logged;
    hostos::setSystemLogSink([&](const std::string& line) { logged.push_back(line); });
    const char* refused[] = {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,<b>x</b>", "not a url"};
    for (const char* url : refused)
    {
        EXPECT_FALSE(overlay.load(url)) << url;
        EXPECT_FALSE(Shown()) << url;
    }
    hostos::setSystemLogSink({});
    ASSERT_EQ(logged.size(), 4u);
    EXPECT_NE(logged[0].find("refusing to load 'javascript:alert(1)'"), std::string::npos) << logged[0];
    EXPECT_FALSE(overlay.webView()->lastRequest.has_value());
    EXPECT_TRUE(overlay.load("http://127.0.0.1/"));
}

TEST_F(WebViewTest, AFailedLoadShowsTheEscapedDescriptionInRed)
{
    overlay.load("http://127.0.0.1/missing");
    hostos::UrlError error;
    error.localizedDescription = "Could not open <script>alert('x')</script> & \"more\"";
    overlay.webViewDidFailLoadWithError(error);
    ASSERT_TRUE(overlay.webView()->lastHtml.has_value());
    EXPECT_EQ(*overlay.webView()->lastHtml,
              "<html><center><font size=+5 color='red'>An error occurred:<br>Could not open "
              "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;more&quot;</font></center></html>");
    EXPECT_FALSE(overlay.webView()->lastBaseUrl.has_value());
    EXPECT_TRUE(Shown());  // the Close button stays
}

TEST_F(WebViewTest, CloseHidesTheStatusBarAndRunsThePlayer)
{
    BuildSettings::RegisterClass();
    auto* build = static_cast<BuildSettings*>(Object::CreateByClassID(BuildSettings::kClassID, 0, kMemBaseObject));
    build->ResetToDefaults();
    GetManagerContext().SetManager(kBuildSettingsSlot, build);
    SetPlayerPause(kPlayerPausedByHost);
    ASSERT_EQ(GetPlayerPause(), kPlayerPausedByHost);

    overlay.load("https://example.com/");
    overlay.closeButton()->action();
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(driver.application().statusBarHidden());
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    // It can be shown again.
    EXPECT_TRUE(overlay.load("https://example.com/"));
    EXPECT_TRUE(Shown());
}

struct ReplyOnQueue
{
    bool onQueueThread = false;
    int status = 0;
    std::string body;
    std::optional<hostos::UrlError> error;
};

ReplyOnQueue Send(const std::string& url, hostos::OperationQueue& queue)
{
    std::promise<ReplyOnQueue> promise;
    customSendAsynchronousRequest(hostos::UrlRequest(*hostos::Url::parse(url)), queue,
                                  [&](const hostos::UrlResponse& response, const std::vector<uint8_t>& data,
                                      const std::optional<hostos::UrlError>& error) {
                                      promise.set_value(ReplyOnQueue{queue.isCurrent(), response.statusCode,
                                                               std::string(data.begin(), data.end()), error});
                                  });
    return promise.get_future().get();
}

TEST(RequestOnQueue, TheHandlerRunsOnTheQueuesThreadWithTheResponse)
{
    hostos_test::LoopbackServer server([](const hostos_test::HttpRequest&) { return hostos_test::httpResponse(200, "hello"); });
    hostos::OperationQueue queue;
    const ReplyOnQueue reply = Send(server.url("/greeting"), queue);
    EXPECT_TRUE(reply.onQueueThread);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "hello");
    EXPECT_FALSE(reply.error.has_value());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/greeting");
}

TEST(RequestOnQueue, AFailureReachesTheHandlerAsAnError)
{
    int port = 0;
    {
        hostos_test::LoopbackServer closed([](const hostos_test::HttpRequest&) { return std::string(); });
        port = closed.port();
    }
    hostos::OperationQueue queue;
    const ReplyOnQueue reply = Send("http://127.0.0.1:" + std::to_string(port) + "/", queue);
    EXPECT_TRUE(reply.onQueueThread);
    ASSERT_TRUE(reply.error.has_value());
    EXPECT_EQ(reply.error->code, hostos::UrlError::CannotConnectToHost);
    EXPECT_TRUE(reply.body.empty());
}
}
