using System;
using System.Linq;
using KyvexApp;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexWebView;

namespace ScreenChecks
{
    // What the screens' check reads from the log: the frame in which each
    // second of game time begins, each scene as it starts (with its frame), the tutorial's page as it changes, the home tiles'
    // screen centres (pixels, y up) once their thumbnails show, and the
    // content panels' texts once they are filled (prefabs, kept inactive, are
    // not counted), and the web view once it shows. With
    // KYVEX_SCREENS_OPEN_CODE set it is also the user who, once home shows
    // its tiles, opens the catalog's item of that code. Lives in the start scene
    // and survives the scene loads. Main thread only.
    public class ScreenProbe : MonoBehaviour
    {
        string m_Scene = "";
        int m_Page = -1;
        bool m_TilesLogged;
        bool m_PanelsLogged;
        int m_Second = -1;
        bool m_WebViewLogged;

        void Awake()
        {
            DontDestroyOnLoad(gameObject);
        }

        void LateUpdate()
        {
            if ((int)Time.time != m_Second)
            {
                m_Second = (int)Time.time;
                Debug.Log("Screens: second " + m_Second + " begins in frame " + Time.frameCount);
            }
            string scene = Application.loadedLevelName;
            if (scene != m_Scene)
            {
                m_Scene = scene;
                Debug.Log("Screens: scene " + scene + " in frame " + Time.frameCount);
            }
            LogPage();
            LogTiles();
            LogPanels();
            LogWebView();
        }

        void LogWebView()
        {
            WebView view = FindObjectOfType<WebView>();
            if (m_WebViewLogged || view == null || !view.Shown)
                return;
            m_WebViewLogged = true;
            Debug.Log("Screens: web view shown in frame " + Time.frameCount + ", top inset " + view.Insets.Top);
        }

        void LogPage()
        {
            SnapPager pager = FindObjectsOfType<SnapPager>().FirstOrDefault(p => p.gameObject.activeInHierarchy);
            if (pager == null || pager.TargetPage == m_Page)
                return;
            m_Page = pager.TargetPage;
            Debug.Log("Screens: tutorial page " + (m_Page + 1) + " of " + pager.PageCount);
        }

        void LogTiles()
        {
            CatalogTile[] tiles = FindObjectsOfType<CatalogTile>().Where(t => t.gameObject.activeInHierarchy).ToArray();
            if (m_TilesLogged || tiles.Length == 0 || tiles.Any(t => t.GetComponent<RawImage>().texture == null))
                return;
            m_TilesLogged = true;
            var corners = new Vector3[4];
            foreach (CatalogTile tile in tiles.OrderBy(t => ((RectTransform)t.transform).anchoredPosition.x))
            {
                ((RectTransform)tile.transform).GetWorldCorners(corners);
                Vector3 centre = (corners[0] + corners[2]) * 0.5f;
                Debug.Log("Screens: tile " + tile.Entry.Id + " " + tile.Entry.Name + " at " + (int)centre.x + " " +
                          (int)centre.y + " in frame " + Time.frameCount);
            }
            string code = Environment.GetEnvironmentVariable("KYVEX_SCREENS_OPEN_CODE");
            if (!string.IsNullOrEmpty(code))
                CurrentContent.Open(ContentDatabase.Instance.ItemByCode(code));
        }

        void LogPanels()
        {
            ContentItemPanel[] panels =
                FindObjectsOfType<ContentItemPanel>().Where(p => p.gameObject.activeInHierarchy).ToArray();
            if (m_PanelsLogged || panels.Length == 0 || panels.Any(p => p.Item == null))
                return;
            m_PanelsLogged = true;
            foreach (ContentItemPanel panel in panels.OrderBy(p => p.Item.Number))
                Debug.Log("Screens: panel " + panel.NumberText.text + "|" + panel.TitleText.text + "|" + panel.SizeLabel.text);
        }
    }
}
