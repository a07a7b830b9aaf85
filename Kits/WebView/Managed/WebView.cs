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
    // to: set Url, Load, then Show once the page has loaded. The page is the
    // kit's native web view, drawn by its HTML engine at the screen's scale
    // in the root view less the insets (asked for as it loads and shows).
    // Shown, the native view lies in the native root view inside the insets,
    // so that touches there reach the page (a tap follows a link, a drag
    // scrolls it), and the engine draws the page's latest frame in the same
    // rectangle: the last child of the canvas the view's object lies in
    // (drawn over the rest of it), else of a screen canvas of its own. Only
    // http and https pages load. The view tells its handlers, on the main
    // thread: that a load completed (success, or the error text), for each
    // load of the page, the links it follows included; a message from the
    // page (its navigation to a "kyvex:" address); a script's result; the
    // page's request to close the view ("kyvex://close": a view closes when
    // no handler refuses, it hides and removes itself); and, as it loads, as
    // it is shown and as the screen turns, the insets to keep free for the
    // screen's orientation. The native view goes with the component. Main
    // thread only.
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

        public const string PageName = "WebViewPage";

        public string Url = "";
        public bool ToolBarShown = true;
        public EdgeInsets Insets;
        int m_Native;          // the kit's view, 0 until first used
        RawImage m_Page;       // the page's frame over the screen while shown
        GameObject m_OwnCanvas;  // the page's canvas when the view's object lies in none
        Texture2D m_Texture;   // the latest frame shown
        Color32[] m_Pixels = new Color32[0];
        long m_FrameNumber;
        Vector2 m_LaidOutOn;   // the screen's size (pixels) the view was last laid out on

        // Height of the native root view, points (the screen's; 0 without one).
        public static float RootViewHeight { get { return WebViewNative.KyvexWebViewRootViewHeight(); } }

        // Native views made and not yet released.
        internal static int NativeViewCount { get { return WebViewNative.KyvexWebViewCount(); } }

        public bool Shown { get { return m_Page != null; } }

        // The page's latest frame as shown, at the screen's scale; null before the first.
        public Texture2D PageTexture { get { return m_Texture; } }

        public void HideToolBar(bool animate)
        {
            ToolBarShown = false;
        }

        // The page lays out at the size it is shown at.
        public void Load()
        {
            Layout();
            WebViewNative.KyvexWebViewLoad(Native(), Url);
        }

        public void EvaluatingJavaScript(string script)
        {
            WebViewNative.KyvexWebViewEvaluate(Native(), script);
        }

        public void Show()
        {
            Layout();
            WebViewNative.KyvexWebViewShow(Native());
            if (m_Page == null)
                m_Page = PageImage();
            Place(m_Page, Insets, PixelsPerPoint());
            ShowLatestFrame();
        }

        public void Hide()
        {
            if (m_Native != 0)
                WebViewNative.KyvexWebViewHide(m_Native);
            if (m_Page != null)
                Destroy(m_OwnCanvas != null ? m_OwnCanvas : m_Page.gameObject);
            m_Page = null;
            m_OwnCanvas = null;
        }

        // A screen that turned gets the view laid out again, with the insets for its new orientation.
        void Update()
        {
            if (m_Page == null)
                return;
            if (m_LaidOutOn != new Vector2(Screen.width, Screen.height))
            {
                Layout();
                Place(m_Page, Insets, PixelsPerPoint());
            }
            ShowLatestFrame();
        }

        // The native view inside the insets the handler asks for now.
        void Layout()
        {
            m_LaidOutOn = new Vector2(Screen.width, Screen.height);
            if (InsetsForScreenOrientation != null)
                Insets = InsetsForScreenOrientation(this, Screen.orientation);
            WebViewNative.KyvexWebViewSetInsets(Native(), Insets.Top, Insets.Left, Insets.Bottom, Insets.Right);
        }

        // The page's frame into the texture when the kit has a newer one.
        void ShowLatestFrame()
        {
            int width, height;
            int count = WebViewNative.KyvexWebViewCopyFrame(m_Native, m_Pixels, m_Pixels.Length, out width, out height,
                                                            ref m_FrameNumber);
            if (count != m_Pixels.Length && count > 0)
            {
                m_Pixels = new Color32[count];
                count = WebViewNative.KyvexWebViewCopyFrame(m_Native, m_Pixels, m_Pixels.Length, out width, out height,
                                                            ref m_FrameNumber);
            }
            if (count == 0 || count != m_Pixels.Length)
                return;  // none newer, or a newer one of another size came between the calls: next frame
            if (m_Texture == null || m_Texture.width != width || m_Texture.height != height)
            {
                if (m_Texture != null)
                    Destroy(m_Texture);
                m_Texture = new Texture2D(width, height, TextureFormat.RGBA32, false);
                m_Texture.wrapMode = TextureWrapMode.Clamp;
                m_Page.texture = m_Texture;
            }
            m_Texture.SetPixels32(m_Pixels);
            m_Texture.Apply(false, false);
        }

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
            if (m_Native != 0)
                WebViewNative.KyvexWebViewRelease(m_Native);
            m_Native = 0;
            if (m_Texture != null)
                Destroy(m_Texture);
            m_Texture = null;
        }

        int Native()
        {
            if (m_Native == 0)
                m_Native = WebViewNative.KyvexWebViewCreate(ObjectPath());
            return m_Native;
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

        // The page's image: the last child of the canvas the view's object
        // lies in, else of a screen canvas of its own; white until the first
        // frame comes.
        RawImage PageImage()
        {
            Canvas canvas = GetComponentInParent<Canvas>();
            if (canvas == null)
                m_OwnCanvas = OwnCanvas();
            GameObject root = canvas != null ? canvas.gameObject : m_OwnCanvas;
            GameObject page = new GameObject(PageName, typeof(RectTransform));
            page.transform.SetParent(root.transform, false);
            page.AddComponent<CanvasRenderer>();
            RawImage image = page.AddComponent<RawImage>();
            image.texture = m_Texture;
            return image;
        }

        // Over the screen, leaving the insets free (canvas units: pixels over the canvas's scale).
        static void Place(RawImage page, EdgeInsets insets, float pixelsPerPoint)
        {
            Canvas canvas = page.GetComponentInParent<Canvas>();
            float units = pixelsPerPoint / (canvas != null && canvas.scaleFactor > 0 ? canvas.scaleFactor : 1);
            RectTransform rect = page.rectTransform;
            rect.anchorMin = Vector2.zero;
            rect.anchorMax = Vector2.one;
            rect.offsetMin = new Vector2(insets.Left, insets.Bottom) * units;
            rect.offsetMax = new Vector2(-insets.Right, -insets.Top) * units;
        }

        static GameObject OwnCanvas()
        {
            GameObject canvas = new GameObject(PageName + "Canvas", typeof(RectTransform));
            canvas.AddComponent<Canvas>();  // a new canvas overlays the screen
            return canvas;
        }
    }
}
