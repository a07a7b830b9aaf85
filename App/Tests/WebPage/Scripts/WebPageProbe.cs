using KyvexApp;
using KyvexEngine;
using KyvexWebView;

namespace WebPageChecks
{
    // The user who opens the catalog's web page item (code ITEM-0101) once
    // home has shown for a few frames, and what the web page check reads
    // from the log: each scene as it starts, the frame in which the web
    // view shows, and, every quarter of a second while it shows, the page's
    // title and scroll position as the page itself tells them (a script the
    // view runs; the screen logs its answer too). Lives in the start scene
    // and survives the scene loads. Main thread only.
    public class WebPageProbe : MonoBehaviour
    {
        const string Code = "ITEM-0101";
        const int HomeFrames = 10;  // before the item opens
        const int AskEvery = 15;    // frames

        string m_Scene = "";
        int m_SceneFrames;
        bool m_Opened;
        WebView m_Shown;

        void Awake()
        {
            DontDestroyOnLoad(gameObject);
        }

        void LateUpdate()
        {
            string scene = Application.loadedLevelName;
            if (scene != m_Scene)
            {
                m_Scene = scene;
                m_SceneFrames = 0;
                Debug.Log("WebPage: scene " + scene + " in frame " + Time.frameCount);
            }
            ++m_SceneFrames;
            if (scene == AppTexts.SceneHome && !m_Opened && m_SceneFrames == HomeFrames)
            {
                m_Opened = true;
                CurrentContent.Open(ContentDatabase.Instance.ItemByCode(Code));
            }
            WatchWebView();
        }

        void WatchWebView()
        {
            WebView view = FindObjectOfType<WebView>();
            if (view == null || !view.Shown)
                return;
            if (view != m_Shown)
            {
                m_Shown = view;
                view.OnEvalJavaScriptFinished += (v, result) =>
                    Debug.Log("WebPage: the page says " + result + " in frame " + Time.frameCount);
                Debug.Log("WebPage: web view shown in frame " + Time.frameCount + ", top inset " + view.Insets.Top);
            }
            if (Time.frameCount % AskEvery == 0)
                view.EvaluatingJavaScript("document.title + ' at ' + Math.round(window.scrollY)");
        }
    }
}
