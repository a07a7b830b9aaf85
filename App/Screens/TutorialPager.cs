using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // The tutorial scene's pages: at Start one full-width page per record,
    // side by side under Content (placed by hand, no layout group), the last
    // with its finish button on, which marks the tutorial seen and leaves
    // for the content list when the user came from there (clearing that
    // flag), else for home. It gives the snap pager its page count through
    // SetPageCount, so the two agree whichever starts first. ScreenWidth is
    // the screen's width in pixels, taken as the behaviour wakes and again
    // whenever the screen turns (the pages are then laid out again, a new
    // screen wide each); Scaler's local x scale turns pixels into content
    // units. Main thread only.
    public class TutorialPager : MonoBehaviour
    {
        public GameObject PagePrefab;
        public List<TutorialPageData> Pages = new List<TutorialPageData>();
        public SnapPager Pager;
        public GameObject Content;
        public Transform Scaler;
        public int ScreenWidth;
        public float Total;

        readonly List<RectTransform> m_Placed = new List<RectTransform>();

        void Awake()
        {
            ScreenWidth = Screen.width;
        }

        void Start()
        {
            Pager.SetPageCount(Pages.Count);
            for (int i = 1; i <= Pages.Count; i++)
            {
                GameObject page = (GameObject)Instantiate(PagePrefab);
                RectTransform rect = (RectTransform)page.transform;
                rect.SetParent(Content.transform, true);
                rect.localScale = Vector3.one;
                m_Placed.Add(rect);
                TutorialPage tutorialPage = page.GetComponent<TutorialPage>();
                tutorialPage.Set(Pages[i - 1]);
                if (i == Pages.Count)
                {
                    tutorialPage.EnableFinish();
                    page.GetComponentInChildren<Button>().onClick.AddListener(Finish);
                }
            }
            Place();
        }

        // A turned screen (portrait <-> landscape) has another width: the
        // pages are made as wide as the new screen and the view stays on the
        // page it showed.
        void Update()
        {
            if (Screen.width == ScreenWidth || m_Placed.Count == 0)
                return;
            ScreenWidth = Screen.width;
            Place();
            if (Pager.ScrollView != null && Pager.Positions != null && Pager.TargetPage < Pager.Positions.Length)
            {
                Pager.StopSnapping();
                Pager.ScrollView.horizontalNormalizedPosition = Pager.Positions[Pager.TargetPage];
            }
        }

        // Each page a screen wide, side by side from Total's start, and the
        // content as wide as all of them.
        void Place()
        {
            float width = ScreenWidth / Scaler.localScale.x, scale = 1;
            Total = 0;
            foreach (RectTransform rect in m_Placed)
            {
                rect.sizeDelta = new Vector2(width, 0);
                scale = rect.localScale.x;
                rect.anchoredPosition = new Vector2(Total, 0);
                Total += width * scale;
            }
            RectTransform content = (RectTransform)Content.transform;
            content.sizeDelta = new Vector2(m_Placed.Count * width * scale, content.sizeDelta.y);
        }

        public void Finish()
        {
            AppPrefs.SetTutorialSeen(1);
            if (AppPrefs.GetReturnToList())
            {
                AppPrefs.SetReturnToList(false);
                SceneNavigator.GoContentList();
            }
            else
            {
                SceneNavigator.GoHome();
            }
        }
    }
}
