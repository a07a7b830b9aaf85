using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexWebView
{
    // The gaps a web view leaves on the screen's edges, in points of the native root view.
    public struct EdgeInsets
    {
        public int Top, Left, Bottom, Right;

        public EdgeInsets(int top, int left, int bottom, int right)
        {
            Top = top;
            Left = left;
            Bottom = bottom;
            Right = right;
        }
    }

    // A message a page sent to the app, as the page wrote it.
    public sealed class WebViewMessage
    {
        public readonly string RawMessage;

        public WebViewMessage(string rawMessage) { RawMessage = rawMessage; }
    }

    // A web view laid over the engine's view, on the game object it is added
    // to: set Url, Load, then Show once the page has loaded. The view
    // tells its handlers, on the main thread: that a load completed
    // (success, or the error text), a message from the page, a script's
    // result, a page's request to close the view (a view closes when no
    // handler refuses: it hides and removes itself) and, as it is shown, the
    // insets to keep free for a screen orientation. On this machine the
    // page is loaded (its bytes, through the host's URL loading) but not
    // rendered: a shown view draws a flat placeholder over the screen inside
    // its insets; the root view is the device's screen. Main thread only.
    public class WebView : MonoBehaviour
    {
        public delegate void LoadCompleteHandler(WebView view, bool success, string error);
        public delegate void MessageHandler(WebView view, WebViewMessage message);
        public delegate void ScriptFinishedHandler(WebView view, string result);
        public delegate bool ShouldCloseHandler(WebView view);
        public delegate EdgeInsets InsetsHandler(WebView view, ScreenOrientation orientation);

        public event LoadCompleteHandler OnLoadComplete;
        public event MessageHandler OnReceivedMessage;
        public event ScriptFinishedHandler OnEvalJavaScriptFinished;
        public event ShouldCloseHandler OnWebViewShouldClose;
        public event InsetsHandler InsetsForScreenOrientation;

        public static readonly Color PlaceholderColour = Color.white;
        public const string PlaceholderName = "WebViewPlaceholder";

        public string Url = "";
        public bool ToolBarShown = true;
        public EdgeInsets Insets;
        GameObject m_Placeholder;

        // Height of the native root view, points (the screen's; 0 without one).
        public static float RootViewHeight { get { return WebViewNative.KyvexWebViewRootViewHeight(); } }

        public bool Shown { get { return m_Placeholder != null; } }

        public void HideToolBar(bool animate)
        {
            ToolBarShown = false;
        }

        public void Load()
        {
            WebViewNative.KyvexWebViewLoad(ObjectPath(), Url);
        }

        public void EvaluatingJavaScript(string script)
        {
            WebViewNative.KyvexWebViewEvaluate(ObjectPath(), script);
        }

        public void Show()
        {
            if (InsetsForScreenOrientation != null)
                Insets = InsetsForScreenOrientation(this, Screen.orientation);
            if (m_Placeholder == null)
                m_Placeholder = Placeholder(Insets, PixelsPerPoint());  // the page's stand-in
        }

        public void Hide()
        {
            if (m_Placeholder != null)
                Destroy(m_Placeholder);
            m_Placeholder = null;
        }

        // What a page sends (the stand-in's page has no script of its own).
        internal void PostPageMessage(string rawMessage) { WebViewNative.KyvexWebViewPostPageMessage(ObjectPath(), rawMessage); }
        internal void RequestClose() { WebViewNative.KyvexWebViewRequestClose(ObjectPath()); }

        // The kit's answers, through the script message queue.
        void OnKitLoaded(string outcome)
        {
            bool success = outcome == "1";
            if (OnLoadComplete != null)
                OnLoadComplete(this, success, success ? null : outcome.Substring(1));
        }

        void OnKitMessage(string rawMessage)
        {
            if (OnReceivedMessage != null)
                OnReceivedMessage(this, new WebViewMessage(rawMessage));
        }

        void OnKitScriptFinished(string result)
        {
            if (OnEvalJavaScriptFinished != null)
                OnEvalJavaScriptFinished(this, result);
        }

        void OnKitCloseRequested(string unused)
        {
            if (OnWebViewShouldClose != null && !OnWebViewShouldClose(this))
                return;
            Hide();
            Destroy(this);
        }

        void OnDestroy()
        {
            Hide();
        }

        static float PixelsPerPoint()
        {
            float points = RootViewHeight;
            return points > 0 ? Screen.height / points : 1;
        }

        // "/root/.../object": the queue finds the object by it.
        string ObjectPath()
        {
            string path = "";
            for (Transform t = transform; t != null; t = t.parent)
                path = "/" + t.gameObject.name + path;
            return path;
        }

        // A flat image over the screen that leaves the insets free: the last
        // child of the canvas the view's object lies in (drawn over the rest
        // of it), else of a screen canvas of its own.
        GameObject Placeholder(EdgeInsets insets, float pixelsPerPoint)
        {
            Canvas canvas = GetComponentInParent<Canvas>();
            GameObject root = canvas != null ? canvas.gameObject : OwnCanvas();
            GameObject page = new GameObject(PlaceholderName, typeof(RectTransform));
            RectTransform rect = (RectTransform)page.transform;
            rect.SetParent(root.transform, false);
            rect.anchorMin = Vector2.zero;
            rect.anchorMax = Vector2.one;
            rect.offsetMin = new Vector2(insets.Left, insets.Bottom) * pixelsPerPoint;
            rect.offsetMax = new Vector2(-insets.Right, -insets.Top) * pixelsPerPoint;
            page.AddComponent<CanvasRenderer>();
            page.AddComponent<Image>().color = PlaceholderColour;
            return page;
        }

        static GameObject OwnCanvas()
        {
            GameObject canvas = new GameObject(PlaceholderName + "Canvas", typeof(RectTransform));
            canvas.AddComponent<Canvas>();  // a new canvas overlays the screen
            return canvas;
        }
    }
}
