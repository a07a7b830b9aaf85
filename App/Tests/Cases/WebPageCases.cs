using KyvexApp;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexWebView;

namespace KyvexAppTests
{
    // The web page screen over the kit's web view and the service's copy of
    // the web view's test site: the top inset (the example's 100 points, 0
    // for a root view of no height, the header's height on this screen);
    // which URLs load (http and https only); a page that loads shows the
    // view, drawn below the header, and hides the popup; a page that fails
    // keeps its error and says so for 3 s; a refused URL is never loaded;
    // the page's messages, script results and close request; the view goes
    // with the screen.
    public static class WebPageCases
    {
        static WebPageScreen Screen(string name, string url)
        {
            CurrentContent.Instance.Item = new ContentItem { Id = 900, Title = "Page " + name, TypeText = "web", MediaUrl = url };
            GameObject root = new GameObject("HeaderRoot " + name);
            root.transform.localScale = new Vector3(1, 2, 1);
            GameObject header = new GameObject("Header " + name, typeof(RectTransform));
            ((RectTransform)header.transform).sizeDelta = new Vector2(320, 100);
            GameObject title = new GameObject("Title", typeof(RectTransform));
            title.transform.SetParent(header.transform, false);
            title.AddComponent<CanvasRenderer>();
            title.AddComponent<Text>();
            WebPageScreen screen = new GameObject("WebPage " + name).AddComponent<WebPageScreen>();
            screen.HeaderRoot = root.transform;
            screen.Header = (RectTransform)header.transform;
            Frames.Tick(1);
            return screen;
        }

        // The texture's pixel at (x, y) from its top left; textures keep their bottom row first.
        static Color32 FromTop(Texture2D texture, int x, int y)
        {
            return texture.GetPixels32()[(texture.height - 1 - y) * texture.width + x];
        }

        public static string Run()
        {
            return Report.Of(report =>
            {
                report.Same(WebPageScreen.TopInset(2, 100, 1136, 568), 100, "the example's top inset: 200 pixels, 100 points");
                report.Same(WebPageScreen.TopInset(2, 100, 1136, 0), 0, "a root view of no height (off a device) gives 0");
                foreach (string url in new[] { "http://127.0.0.1/page.html", "https://example.com/a?b=c" })
                    report.That(WebPageScreen.IsWebUrl(url), url + " loads");
                foreach (string url in new[] { "file:///etc/passwd", "javascript:alert(1)", "kyvex://open/3", "data:text/html,x",
                                               "", "pages/local.html" })
                    report.That(!WebPageScreen.IsWebUrl(url), "'" + url + "' is refused");

                AppController controller = AppController.Instance;
                int shown = controller.Popup.ShowCount;
                int views = WebView.NativeViewCount;
                WebPageScreen loaded = Screen("loaded", Service.Url("/site/page.html"));
                report.Same(loaded.Header.GetComponentInChildren<Text>().text, "Page loaded", "the header shows the title");
                report.That(controller.Popup.ShowCount == shown + 1 && controller.Popup.Message == AppTexts.WebLoadingText,
                            "the loading popup covers the load");
                report.That(loaded.WebView != null && !loaded.WebView.ToolBarShown, "the view, its toolbar hidden");
                report.That(Frames.Until(() => !controller.Popup.Visible), "a loaded page hides the popup");
                report.That(loaded.WebView.Shown && loaded.LastError == null, "and shows the view");
                report.Same(WebView.RootViewHeight, (float)KyvexEngine.Screen.height, "the root view is the screen, points as pixels");
                report.Same(loaded.WebView.Insets.Top, 200, "the view leaves the header free: 100 units at scale 2");
                // The page's link block (green) at the top of the view, its picture (red) 150 points down.
                report.That(Frames.Until(() => loaded.WebView.PageTexture != null &&
                                               FromTop(loaded.WebView.PageTexture, 300, 50).g == 160),
                            "the page's frame is drawn");
                Texture2D page = loaded.WebView.PageTexture;
                report.Same(page.width + " x " + page.height, KyvexEngine.Screen.width + " x " + (KyvexEngine.Screen.height - 200),
                            "at the view's size and the screen's scale");
                // The picture arrives after the page's first paint: wait for the frame that holds it.
                report.That(Frames.Until(() =>
                            {
                                Color32 picture = FromTop(loaded.WebView.PageTexture, 50, 200);
                                return picture.r == 255 && picture.g == 0 && picture.b == 0;
                            }), "the page's picture is in it");
                HostEvents.Run("rotate 3");
                report.That(Frames.Until(() => loaded.WebView.PageTexture.width == 480 && loaded.WebView.PageTexture.height == 120),
                            "a turned screen lays the page out again below the header: " + loaded.WebView.PageTexture.width +
                                " x " + loaded.WebView.PageTexture.height);
                HostEvents.Run("rotate 1");
                report.That(Frames.Until(() => loaded.WebView.PageTexture.width == 320), "and back");

                EngineLog.Clear();
                loaded.WebView.EvaluatingJavaScript("location.href = 'kyvex://note?text=hi'; document.title");
                report.That(Frames.Until(() => EngineLog.Text().Contains("kyvex://note?text=hi") &&
                                               EngineLog.Text().Contains(AppTexts.WebScriptLog + "First page")),
                            "a page's message and a script's result are logged");
                report.That(EngineLog.Text().Contains(AppTexts.WebMessageLog), "the message with its heading");

                WebView view = loaded.WebView;
                GameObject other = new GameObject("Other view");
                report.That(!loaded.OnShouldClose(other.AddComponent<WebView>()), "another view's close is refused");
                Object.Destroy(other);
                view.EvaluatingJavaScript("location.href = 'kyvex://close'");
                report.That(Frames.Until(() => loaded.WebView == null), "a close request clears the view");
                Frames.Tick(1);
                report.That(view == null, "and is granted: the view is gone");
                report.Same(WebView.NativeViewCount, views, "with its native view");

                EngineLog.Clear();
                WebPageScreen failed = Screen("failed", Service.Url("/files/no-such-page.html"));
                views = WebView.NativeViewCount;
                report.That(Frames.Until(() => failed.LastError != null), "a failed load keeps its error");
                report.That(failed.LastError.StartsWith("HTTP 404"), "the kit's error text: " + failed.LastError);
                report.That(EngineLog.Text().Contains(AppTexts.WebLoadErrorLog + failed.LastError), "and logs it");
                report.That(controller.Popup.Visible && controller.Popup.Message == AppTexts.WebLoadFailedText,
                            "the popup says the page did not load");
                report.That(!failed.WebView.Shown, "the view stays hidden");
                Frames.Tick(160);
                report.That(!controller.Popup.Visible, "for 3 s, not for good");

                int requests = Service.Requests().Length;
                WebPageScreen refused = Screen("refused", "file:///etc/hosts");
                report.Same(refused.LastError, AppTexts.WebRefusedUrl + "file:///etc/hosts", "a file URL is refused");
                report.That(controller.Popup.Message == AppTexts.WebLoadFailedText, "and shown as a failed load");
                Frames.Tick(5);
                report.Same(Service.Requests().Length, requests, "nothing was asked for");

                Object.Destroy(failed.gameObject);
                Frames.Tick(1);
                report.Same(WebView.NativeViewCount, views - 1, "the view goes with its screen");
            });
        }
    }
}
