// The web view overlay over the web-view kit's engine (loading the kit's
// test site, the error page, closing) and requests sent on an operation
// queue against a loopback server.
#include <gtest/gtest.h>

#include <future>

#include "Classes/UI/Tests/UITestSupport.h"
#include "Classes/UI/UrlConnectionExtended.h"
#include "Classes/UI/WebViewController.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Tests/Support/LoopbackServer.h"
#include "Kits/WebView/Tests/Support/PageWatch.h"
#include "Kits/WebView/Tests/Support/TestSite.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/PlayerPause.h"

namespace
{
// Each test gets a fresh fixture, so `overlay` is built anew with its views detached. The helpers
// turn the main loop themselves, because the page loads and answers scripts only while that loop
// runs.
class WebViewTest : public ui_test::HostUITest
{
protected:
    // Undoes what the close test sets up; for tests that leave the build settings slot empty, only
    // the pause state is reset.
    void TearDown() override
    {
        if (Object* build = GetManagerContext().GetManager(kBuildSettingsSlot))
        {
            // The slot is emptied before the object is destroyed, so the manager context does not
            // keep a pointer to a dead object.
            GetManagerContext().SetManager(kBuildSettingsSlot, nullptr);
            DestroyObjectByInstanceID(build->GetInstanceID());
        }
        ResetPlayerPauseState();
    }
    // Both views must be attached to the test's own window; one alone does not count as shown.
    bool Shown() const { return overlay.webView()->window() == window.get() && overlay.closeButton()->window() == window.get(); }

    // Turns the main loop (where the page reports) until the page shows `url`.
    bool Showing(const std::string& url)
    {
        // The result is false when the wait runs out first, so a page that never arrives fails the
        // test instead of hanging it.
        return hostos::RunLoop::main().runUntil([&] { return overlay.webView()->pageUrl() == url; },
                                                webview_test::kWaitSeconds);
    }

    // The script's value in the overlay's page.
    std::string Evaluate(const std::string& script)
    {
        // The optional tells an empty string the script really returned from no reply at all,
        // which comes back as "(no answer)".
        std::optional<std::string> result;
        overlay.webView()->evaluateJavaScript(script, [&](const std::string& value) { result = value; });
        hostos::RunLoop::main().runUntil([&] { return result.has_value(); }, webview_test::kWaitSeconds);
        return result.value_or("(no answer)");
    }

    WebViewController overlay;
};

TEST_F(WebViewTest, LoadingShowsTheOverlayWithTheStatusBarAndThePage)
{
    // Hidden first, so that the check after loading proves that load() brought the status bar
    // back.
    driver.application().setStatusBarHidden(true);
    const std::string page = webview_test::TestSite::shared().url("page.html");
    ASSERT_TRUE(overlay.load(page));
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(driver.application().statusBarHidden());
    // The frames stack without a gap: the page starts at 16 and ends at 16 + 432 = 448, where the
    // button starts, and the button ends at 448 + 32 = 480.
    EXPECT_EQ(overlay.webView()->frame(), hostos::makeRect(0, 16, 320, 432));
    EXPECT_EQ(overlay.closeButton()->frame(), hostos::makeRect(0, 448, 320, 32));
    EXPECT_EQ(overlay.closeButton()->title, "Close");
    EXPECT_TRUE(overlay.webView()->scalesPageToFit());
    ASSERT_TRUE(Showing(page));
    EXPECT_EQ(Evaluate("document.title"), "First page");
}

// Covers refusal both by scheme and by malformed text, then checks that the same overlay still
// accepts a web page afterwards.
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
    // The sink writes to a local vector, so it is removed before the first ASSERT, which could
    // leave the test early with the sink still installed.
    hostos::setSystemLogSink({});
    // One line for each of the four refused addresses.
    ASSERT_EQ(logged.size(), 4u);
    EXPECT_NE(logged[0].find("refusing to load 'javascript:alert(1)'"), std::string::npos) << logged[0];
    // A refusal returns before any request is made, so the view is neither loading nor holding a
    // page address.
    EXPECT_FALSE(overlay.webView()->isLoading());
    EXPECT_EQ(overlay.webView()->pageUrl(), "");
    EXPECT_TRUE(overlay.load(webview_test::TestSite::shared().url("page.html")));
}

TEST_F(WebViewTest, AFailedLoadShowsThePlatformsDescriptionInRed)
{
    ASSERT_TRUE(overlay.load(webview_test::UnreachableUrl()));
    // The failure reaches the controller through its delegate method, which replaces the page with
    // generated HTML; waiting for that address keeps the script below from reading an earlier
    // page.
    ASSERT_TRUE(Showing("about:blank")) << "the error page, with no base address";
    EXPECT_EQ(Evaluate("document.body.innerText"), "An error occurred:\nCould not connect to the server.");
    // Large red text across the page's first lines.
    hostos::Image frame;
    // The text can be in the document before it is drawn, so frames are copied repeatedly until
    // enough red appears. Only the top quarter of the rows is counted, and a pixel counts when its
    // first channel is above 200 and the next two are below 60.
    EXPECT_TRUE(hostos::RunLoop::main().runUntil(
        [&] {
            overlay.webView()->copyFrame(frame, 0);
            int red = 0;
            for (int y = 0; y < frame.height / 4; ++y)
                for (int x = 0; x < frame.width; ++x)
                {
                    const uint8_t* pixel = frame.pixel(x, y);
                    red += pixel[0] > 200 && pixel[1] < 60 && pixel[2] < 60;
                }
            return red > 2000;
        },
        webview_test::kWaitSeconds));
    EXPECT_TRUE(Shown());  // the Close button stays
}

// The description holds a script that would change the title if it were parsed as markup, so both
// the visible text and the script's lack of effect are checked.
TEST_F(WebViewTest, AnErrorsDescriptionIsShownAsTextNeverAsMarkup)
{
    overlay.load(webview_test::TestSite::shared().url("page.html"));
    hostos::UrlError error;
    error.localizedDescription = "Could not open <script>document.title='run'</script> & \"more\"";
    // The delegate method is called directly, which lets the test choose the description instead
    // of depending on a real network failure.
    overlay.webViewDidFailLoadWithError(*overlay.webView(), error);
    ASSERT_TRUE(Showing("about:blank"));
    EXPECT_EQ(Evaluate("document.body.innerText"),
              "An error occurred:\nCould not open <script>document.title='run'</script> & \"more\"");
    // An empty title joined with a count of zero scripts gives "0"; a script element that was
    // parsed and run would give "run1".
    EXPECT_EQ(Evaluate("document.title + document.getElementsByTagName('script').length"), "0");
    EXPECT_EQ(EscapeHTML("<a href='x'>&\"</a>"), "&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;");
}

// Starts from a paused player so that the change to running can only come from closing the
// overlay.
TEST_F(WebViewTest, CloseHidesTheStatusBarAndRunsThePlayer)
{
    BuildSettings::RegisterClass();
    auto* build = static_cast<BuildSettings*>(Object::CreateByClassID(BuildSettings::kClassID, 0, kMemBaseObject));
    build->ResetToDefaults();
    // The slot holds the object until TearDown empties it and destroys the object.
    GetManagerContext().SetManager(kBuildSettingsSlot, build);
    SetPlayerPause(kPlayerPausedByHost);
    ASSERT_EQ(GetPlayerPause(), kPlayerPausedByHost);

    overlay.load(webview_test::TestSite::shared().url("second.html"));
    // Runs the closure stored on the button, as a tap would, so the wiring made in the constructor
    // is tested along with the controller's action().
    overlay.closeButton()->action();
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(driver.application().statusBarHidden());
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    // It can be shown again.
    EXPECT_TRUE(overlay.load(webview_test::TestSite::shared().url("second.html")));
    // Closing only detaches the views, so the same pair can be attached again.
    EXPECT_TRUE(Shown());
}

// Holds copies of what the handler was given, because the response and data it receives are locals
// of the queued operation and end with it.
struct ReplyOnQueue
{
    bool onQueueThread = false;
    int status = 0;
    std::string body;
    std::optional<hostos::UrlError> error;
};

// Turns the asynchronous call into a blocking one: the handler fulfils the promise on the queue's
// thread while the caller waits on the future. `url` must parse, since the result is dereferenced
// unchecked, and the wait has no time limit.
ReplyOnQueue Send(const std::string& url, hostos::OperationQueue& queue)
{
    std::promise<ReplyOnQueue> promise;
    customSendAsynchronousRequest(hostos::UrlRequest(*hostos::Url::parse(url)), queue,
                                  [&](const hostos::UrlResponse& response, const std::vector<uint8_t>& data,
                                      const std::optional<hostos::UrlError>& error) {
                                      // isCurrent() is asked inside the handler, since only there
                                      // does it tell which thread the handler runs on.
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
    // Exactly one request must arrive, so a repeated send would fail here.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/greeting");
}

TEST(RequestOnQueue, AFailureReachesTheHandlerAsAnError)
{
    // The inner block starts a server only to learn a port number, then destroys it before the
    // request is sent, so that the connection finds no listener.
    int port = 0;
    {
        hostos_test::LoopbackServer closed([](const hostos_test::HttpRequest&) { return std::string(); });
        port = closed.port();
    }
    hostos::OperationQueue queue;
    const ReplyOnQueue reply = Send("http://127.0.0.1:" + std::to_string(port) + "/", queue);
    EXPECT_TRUE(reply.onQueueThread);
    // Asserted before the error is dereferenced on the next line.
    ASSERT_TRUE(reply.error.has_value());
    EXPECT_EQ(reply.error->code, hostos::UrlError::CannotConnectToHost);
    EXPECT_TRUE(reply.body.empty());
}
}
