// Pages drawn by the HTML engine from the test site (Support/test_site.py):
// what a frame shows at a retina scale, a tap on a link, a drag, the loads
// that fail and why, what never loads, messages, scripts and the release.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>

#include "Kits/HostOS/Graphics/Image.h"
#include "Kits/HostOS/Tests/Support/LoopbackServer.h"
#include "Kits/WebView/PageRenderer.h"
#include "Kits/WebView/Tests/Support/PageWatch.h"
#include "Kits/WebView/Tests/Support/TestSite.h"

namespace {

using webview::PageEvent;
using webview::PageRenderer;
using webview_test::DarkPixels;
using webview_test::Near;
using webview_test::PixelAt;
using webview_test::Rgb;
using webview_test::TestSite;

constexpr double kWidth = 320, kHeight = 480;  // points
// The test site's colours.
constexpr Rgb kLink{0, 160, 0}, kPicture{255, 0, 0}, kBody{0, 0, 200}, kSecond{250, 220, 0}, kWhite{255, 255, 255};

// The site's first page as drawn at `scale`: the link block, the heading's
// ink beside a white margin, the picture and the long body.
bool ShowsFirstPage(const hostos::Image& frame, double scale) {
  // Positions are in points: at scale 2 the link probe (300, 80) reads pixel (600, 160). The ink
  // count is in pixels, so the same box holds 10000 of them at scale 1 and 40000 at scale 2,
  // against one threshold of 200.
  return Near(PixelAt(frame, 300, 80, scale), kLink) && DarkPixels(frame, 0, 100, 200, 150, scale) > 200 &&
         Near(PixelAt(frame, 300, 125, scale), kWhite) && Near(PixelAt(frame, 50, 200, scale), kPicture) &&
         Near(PixelAt(frame, 160, 400, scale), kBody);
}

// A renderer with the first page loaded and drawn.
struct LoadedPage {
  // The constructor waits for the load, so a test only has to assert `finished` before it uses the
  // other members.
  explicit LoadedPage(double scale = 1) : scale(scale), page(kWidth, kHeight, scale, watch.handler()) {
    page.load(TestSite::shared().url("page.html"));
    // Two waits in order: the Finished event, searched from the first event on, then a frame that
    // passes ShowsFirstPage. If the first times out, && skips the second, `finished` is false and
    // `frame` stays as constructed.
    finished = watch.waitFor(PageEvent::Finished, 0, &event) &&
               webview_test::FrameShowing(page, [&](const hostos::Image& f) { return ShowsFirstPage(f, scale); }, frame);
  }
  double scale;
  // Declared before `page` on purpose. Members are built in this order, so `watch` exists when
  // `page` takes its handler, and they are destroyed in reverse, so the handler's PageWatch
  // outlives the renderer that calls it.
  webview_test::PageWatch watch;
  PageRenderer page;
  PageEvent event;
  hostos::Image frame;
  bool finished = false;
};

TEST(PageRenderer, AFrameShowsThePagesTextAndPictureAtTheScreensScale) {
  LoadedPage loaded(2);
  ASSERT_TRUE(loaded.finished) << "the page did not load and draw";
  // The renderer takes its size in points, so 320 x 480 at scale 2 gives 640 x 960 pixels.
  EXPECT_EQ(loaded.frame.width, 640);
  EXPECT_EQ(loaded.frame.height, 960);
  EXPECT_EQ(loaded.event.url, TestSite::shared().url("page.html"));
  const std::vector<PageEvent> events = loaded.watch.events();
  // An ASSERT, because the two lines that follow index the copied vector.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0].kind, PageEvent::Started);
  EXPECT_EQ(events[1].kind, PageEvent::Finished);
  std::string error;
  ASSERT_TRUE(hostos::writePng(loaded.frame, "page-at-scale-2.png", error)) << error;
}

TEST(PageRenderer, ATapOnALinkLoadsItsPage) {
  LoadedPage loaded;
  ASSERT_TRUE(loaded.finished);
  // Counted before the touches, so that the wait below starts behind the first page's own Finished
  // event and can only match the one the tap causes.
  const size_t before = loaded.watch.count();
  // Down and up at the same point, 33 apart in time, with no move between them: a tap and not a
  // drag.
  loaded.page.touch({{webview::TouchPoint::Down, 1, 40, 50}}, 0, 1000);
  loaded.page.touch({{webview::TouchPoint::Up, 1, 40, 50}}, 0, 1033);
  PageEvent second;
  ASSERT_TRUE(loaded.watch.waitFor(PageEvent::Finished, before, &second));
  EXPECT_EQ(second.url, TestSite::shared().url("second.html"));
  hostos::Image frame;
  EXPECT_TRUE(webview_test::FrameShowing(
      loaded.page, [](const hostos::Image& f) { return Near(PixelAt(f, 300, 300, 1), kSecond); }, frame));
}

TEST(PageRenderer, ADragScrollsThePage) {
  LoadedPage loaded;
  ASSERT_TRUE(loaded.finished);
  // Up by 350 points, a move a frame.
  uint32_t time = 1000;
  // The moves are spaced in real time as well as in the time values they carry, 16 ms for each
  // step of 16.
  const auto frameLater = [] { std::this_thread::sleep_for(std::chrono::milliseconds(16)); };
  loaded.page.touch({{webview::TouchPoint::Down, 0, 160, 400}}, 0, time);
  // Ten moves, y = 365, 330 and so on to 50. With the start at 400 that makes 350 points, and the
  // touch is lifted where the last move left it.
  for (int y = 365; y >= 50; y -= 35) {
    frameLater();
    loaded.page.touch({{webview::TouchPoint::Moved, 0, 160, double(y)}}, 0, time += 16);
  }
  frameLater();
  loaded.page.touch({{webview::TouchPoint::Up, 0, 160, 50}}, 0, time += 16);
  // The link, the heading and the picture have left the top of the view.
  hostos::Image frame;
  EXPECT_TRUE(webview_test::FrameShowing(
      loaded.page,
      [](const hostos::Image& f) { return Near(PixelAt(f, 300, 10, 1), kBody) && Near(PixelAt(f, 50, 10, 1), kBody); },
      frame));
  // The bound is 100 less than the distance dragged, so the scroll need not match the finger
  // exactly. std::stoi stops at a decimal point, and throws if Evaluate gave up with its "(no
  // answer)" text.
  EXPECT_GE(std::stoi(webview_test::Evaluate(loaded.page, "String(window.scrollY)")), 250);
  EXPECT_EQ(loaded.watch.events().back().kind, PageEvent::Finished) << "scrolling loads nothing";
}

TEST(PageRenderer, LoadsThatCannotEndFailWithTheirErrorAndTheViewGoesOn) {
  struct Case {
    const char* what;
    std::string url;
    webview::LoadLimits limits;
    std::string domain;
    int code;
    std::string description;
    // Zero means that only `code` is accepted.
    int otherCode = 0;  // what the engine may give instead
  };
  // Each limit is tightened alone: one second for the slow endless page, 1 << 20 = 1048576 bytes
  // for the fast one. Cases with {} run on the default limits.
  webview::LoadLimits shortTime, smallSize;
  shortTime.seconds = 1;
  smallSize.bytes = 1 << 20;
  const TestSite& site = TestSite::shared();
  // The server is given a pointer to the certificate, so the certificate is declared first and
  // outlives it.
  const hostos_test::Certificate certificate = hostos_test::makeSelfSignedCertificate("127.0.0.1", "IP:127.0.0.1");
  // It would answer with a complete page, so accepting the certificate would end in a Finished
  // event and fail the case.
  hostos_test::LoopbackServer secure(
      [](const hostos_test::HttpRequest&) {
        return hostos_test::httpResponse(200, "<html>not to be shown</html>", "Content-Type: text/html\r\n");
      },
      &certificate);
  // An empty description is not compared; the domain and code still are.
  const Case cases[] = {
      {"unreachable", webview_test::UnreachableUrl(), {}, "NSURLErrorDomain", hostos::UrlError::CannotConnectToHost,
       "Could not connect to the server."},
      {"never ending, slow", site.url("trickle.html"), shortTime, "NSURLErrorDomain", hostos::UrlError::TimedOut,
       "The request timed out."},
      {"never ending, fast", site.url("endless.html"), smallSize, "NSURLErrorDomain",
       hostos::UrlError::DataLengthExceedsMaximum, "resource exceeds maximum size"},
      {"missing", site.url("missing.html"), {}, "NSURLErrorDomain", hostos::UrlError::BadServerResponse,
       "HTTP 404 not found"},
      {"a type it cannot show", site.url("download.bin"), {}, "WebKitErrorDomain", 102, ""},
      // On a loaded machine the engine's network process may give the
      // handshake up before it reports the certificate.
      {"an untrusted certificate", secure.url("/"), {}, "NSURLErrorDomain",
       hostos::UrlError::ServerCertificateUntrusted, "", hostos::UrlError::Cancelled},
  };
  webview_test::PageWatch watch;
  // One renderer runs through all the cases, so each load also starts from the state the previous
  // failure left.
  PageRenderer page(kWidth, kHeight, 1, watch.handler());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = watch.count();
    // Set before every load, so no case inherits the limits of the one before: "missing" follows
    // the 1 MiB case but runs on the defaults.
    page.setLimits(c.limits);
    page.load(c.url);
    PageEvent failed;
    ASSERT_TRUE(watch.waitFor(PageEvent::Failed, before, &failed));
    EXPECT_EQ(failed.error.domain, c.domain);
    EXPECT_TRUE(failed.error.code == c.code || (c.otherCode && failed.error.code == c.otherCode)) << failed.error.code;
    if (!c.description.empty()) {
      EXPECT_EQ(failed.error.localizedDescription, c.description);
    }
    // Looks at all that was reported since this load began, on either side of the Failed event;
    // the count is read again on each turn, so events that arrive meanwhile are included.
    for (size_t i = before; i < watch.count(); ++i)
      EXPECT_NE(watch.events()[i].kind, PageEvent::Finished);
  }
  page.setLimits({});
  const size_t before = watch.count();
  page.load(site.url("page.html"));
  EXPECT_TRUE(watch.waitFor(PageEvent::Finished, before));
}

TEST(PageRenderer, OnlyWebPagesLoadAndNoLocalFileReachesAPage) {
  webview_test::PageWatch watch;
  PageRenderer page(kWidth, kHeight, 1, watch.handler());
  // Each of these must fail with the text exactly as it was passed, even where it is no URL at
  // all. The message scheme is refused here too: it works when a page navigates to it, not as an
  // address the host loads.
  for (const char* url : {"file:///etc/hostname", "data:text/html,<b>x</b>", "javascript:alert(1)",
                          "ftp://127.0.0.1/", "kyvex://note", "about:blank", "not a url"}) {
    SCOPED_TRACE(url);
    const size_t before = watch.count();
    page.load(url);
    PageEvent failed;
    ASSERT_TRUE(watch.waitFor(PageEvent::Failed, before, &failed));
    EXPECT_EQ(failed.error.code, hostos::UrlError::UnsupportedURL);
    EXPECT_EQ(failed.url, url);
  }

  // A red picture on the disk, which a page names by its path.
  const std::string picture = std::filesystem::absolute("local-red.png").string();
  // Filled with 255, then green and blue are cleared in each group of four bytes. Red and alpha
  // stay at 255, which gives the opaque red of kPicture.
  hostos::Image red{8, 8, std::vector<uint8_t>(8 * 8 * 4, 255)};
  for (size_t i = 0; i < red.rgba.size(); i += 4)
    red.rgba[i + 1] = red.rgba[i + 2] = 0;
  std::string error;
  ASSERT_TRUE(hostos::writePng(red, picture, error)) << error;

  size_t before = watch.count();
  page.load(TestSite::shared().url("local.html?picture=" + picture));
  ASSERT_TRUE(watch.waitFor(PageEvent::Finished, before));
  hostos::Image frame;
  // Waits for dark ink first, so that the missing red below is read from a drawn page and not from
  // a blank frame.
  ASSERT_TRUE(webview_test::FrameShowing(
      page, [](const hostos::Image& f) { return DarkPixels(f, 0, 100, 320, 150, 1) > 0; }, frame))
      << "the page's link is drawn";
  EXPECT_FALSE(Near(PixelAt(frame, 50, 50, 1), kPicture)) << "a web page shows no local picture";
  // The page's link to a local file is not followed.
  before = watch.count();
  page.evaluate("document.getElementById('local').click()", nullptr);
  // An event that must not come cannot be waited for, so the click gets a fixed 300 ms to show an
  // effect before the address is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(webview_test::Evaluate(page, "location.href"), TestSite::shared().url("local.html?picture=" + picture));
  for (size_t i = before; i < watch.count(); ++i)
    EXPECT_EQ(watch.events()[i].kind, PageEvent::Failed) << "nothing loads";

  // The host's own text with a local base address gets none: its relative picture stays out.
  before = watch.count();
  // The base is the folder the red picture was written to, so the relative name would resolve to
  // an existing file. With no margin the image's box covers 0 to 100 points both ways, which puts
  // the probe at (50, 50) inside it and the text below it.
  page.loadHTML("<body style='margin:0'><img src='local-red.png' style='width:100px;height:100px'>"
                "<p style='font-size:30px'>text</p></body>",
                "file://" + std::filesystem::current_path().string() + "/");
  ASSERT_TRUE(watch.waitFor(PageEvent::Finished, before));
  ASSERT_TRUE(webview_test::FrameShowing(
      page, [](const hostos::Image& f) { return DarkPixels(f, 0, 100, 320, 200, 1) > 0; }, frame));
  EXPECT_FALSE(Near(PixelAt(frame, 50, 50, 1), kPicture));
}

TEST(PageRenderer, APageSpeaksThroughTheMessageScheme) {
  LoadedPage loaded;
  ASSERT_TRUE(loaded.finished);
  const size_t before = loaded.watch.count();
  loaded.page.evaluate("location.href = 'kyvex://note?text=hi'", nullptr);
  PageEvent message;
  // The message arrives as an event holding the whole address, query included.
  ASSERT_TRUE(loaded.watch.waitFor(PageEvent::Message, before, &message));
  EXPECT_EQ(message.url, "kyvex://note?text=hi");
  EXPECT_EQ(webview_test::Evaluate(loaded.page, "location.href"), TestSite::shared().url("page.html"))
      << "the message scheme is not loaded";
  // Neither a start, a finish nor a failure may accompany the message.
  for (size_t i = before; i < loaded.watch.count(); ++i)
    EXPECT_EQ(loaded.watch.events()[i].kind, PageEvent::Message);
}

TEST(PageRenderer, ScriptsAnswerWithTheirValueAsText) {
  LoadedPage loaded;
  ASSERT_TRUE(loaded.finished);
  // Values come back as text, so the number 42 is "42". Undefined, null, a syntax error and a
  // thrown error all give an empty string, so a caller cannot tell them apart by the result.
  const struct {
    const char* script;
    const char* result;
  } cases[] = {
      {"document.title", "First page"}, {"6 * 7", "42"}, {"undefined", ""}, {"null", ""}, {"(", ""},
      {"throw new Error('no')", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(webview_test::Evaluate(loaded.page, c.script), c.result) << c.script;
}

TEST(PageRenderer, AClosedPageIsReleasedAndReportsNothingMore) {
  // The live count covers the whole process and a page may be released some time after its test.
  // Starting from zero makes the count of 1 below this test's own page.
  ASSERT_TRUE(webview_test::WaitUntil([] { return PageRenderer::liveCount() == 0; })) << "earlier pages are held";
  // Declared outside the block, so that it outlives the renderer and can still count events after
  // the release.
  webview_test::PageWatch watch;
  {
    PageRenderer page(kWidth, kHeight, 1, watch.handler());
    page.load(TestSite::shared().url("trickle.html"));
    // The page is still arriving when the block ends, so the renderer is destroyed in the middle
    // of a load.
    ASSERT_TRUE(watch.waitFor(PageEvent::Started, 0));
    EXPECT_EQ(PageRenderer::liveCount(), 1);
  }
  // Taken once the destructor has returned, and compared after the live count reaches zero, so any
  // event reported during the release would show as a difference.
  const size_t reported = watch.count();
  EXPECT_TRUE(webview_test::WaitUntil([] { return PageRenderer::liveCount() == 0; }))
      << "the engine still holds the page";
  EXPECT_EQ(watch.count(), reported);
}

}  // namespace
