using System;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexWebView;

namespace KyvexApp
{
    // The web page scene's behaviour: shows the opened item's title in the
    // header, covers the wait with the loading popup, lays the kit's web
    // view below the header (its top inset, in the view's points) and loads
    // the item's page, showing the view once it has loaded. Only http and
    // https pages are loaded (an item's URL comes from the downloaded
    // catalog): any other URL is refused and logged like a failed load. A
    // failed load is logged, kept in LastError, and the popup says so for
    // 3 s. A page may close the view. Main thread only.
    public class WebPageScreen : MonoBehaviour
    {
        public const float ErrorSeconds = 3;

        public WebView WebView;       // null once a page closed it
        public string LastError;      // the last load's error text, or null
        public ContentItem Item;
        public Transform HeaderRoot;  // its local y scale turns header units into screen pixels
        public RectTransform Header;

        void Start()
        {
            Item = CurrentContent.Instance.Item;
            FittedText.Show(Header.GetComponentInChildren<Text>(), Item.Title);
            AppController.Instance.Popup.SetTitle(AppTexts.PopupTitle);
            AppController.Instance.Popup.SetMessage(AppTexts.WebLoadingText);
            AppController.Instance.Popup.Show();
            WebView = GetComponent<WebView>();
            if (WebView == null)
            {
                WebView = gameObject.AddComponent<WebView>();
                WebView.OnLoadComplete += OnLoadComplete;
                WebView.OnReceivedMessage += OnReceivedMessage;
                WebView.OnEvalJavaScriptFinished += OnScriptFinished;
                WebView.OnWebViewShouldClose += OnShouldClose;
                WebView.HideToolBar(true);
                WebView.InsetsForScreenOrientation += InsetsFor;
            }
            LastError = null;
            string url = AppPrefs.MediaUrlOf(Item);
            if (!IsWebUrl(url))
            {
                OnLoadComplete(WebView, false, AppTexts.WebRefusedUrl + url);
                return;
            }
            WebView.Url = url;
            WebView.Load();
        }

        // Whether the URL is absolute with one of the schemes pages are shown of.
        public static bool IsWebUrl(string url)
        {
            Uri parsed;
            if (!Uri.TryCreate(url, UriKind.Absolute, out parsed))
                return false;
            return Array.IndexOf(AppTexts.WebSchemes, parsed.Scheme) >= 0;
        }

        public void OnLoadComplete(WebView view, bool success, string error)
        {
            if (success)
            {
                view.Show();
                AppController.Instance.Popup.Hide();
                return;
            }
            Debug.Log(AppTexts.WebLoadErrorLog + error);
            LastError = error;
            AppController.Instance.ShowFor(AppTexts.ErrorTitle, AppTexts.WebLoadFailedText, ErrorSeconds);
        }

        public void OnReceivedMessage(WebView view, WebViewMessage message)
        {
            Debug.Log(AppTexts.WebMessageLog);
            Debug.Log(message.RawMessage);
        }

        public void OnScriptFinished(WebView view, string result)
        {
            Debug.Log(AppTexts.WebScriptLog + result);
        }

        public bool OnShouldClose(WebView view)
        {
            if (view != WebView)
                return false;
            WebView = null;
            return true;
        }

        public EdgeInsets InsetsFor(WebView view, ScreenOrientation orientation)
        {
            int top = TopInset(HeaderRoot.localScale.y, Header.rect.height, Screen.height, WebView.RootViewHeight);
            DebugConsole.Log(AppTexts.LogWebInsetTop + top);
            DebugConsole.Log(AppTexts.LogWebRootHeight + WebView.RootViewHeight);
            return new EdgeInsets(top, 0, 0, 0);
        }

        // The header's height in root-view points: its pixels (scale x
        // height, truncated) over the screen's height in pixels, times the
        // root view's height in points, truncated.
        public static int TopInset(float headerScale, float headerHeight, int screenHeight, float rootViewHeight)
        {
            int pixels = (int)(headerScale * headerHeight);
            return (int)((float)pixels / screenHeight * rootViewHeight);
        }
    }
}
