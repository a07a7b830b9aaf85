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
    // the screen's width in pixels, taken as the behaviour wakes; Scaler's
    // local x scale turns pixels into content units. Main thread only.
    public class TutorialPager : MonoBehaviour
    {
        public GameObject PagePrefab;
        public List<TutorialPageData> Pages = new List<TutorialPageData>();
        public SnapPager Pager;
        public GameObject Content;
        public Transform Scaler;
        public int ScreenWidth;
        public float Total;

        void Awake()
        {
            ScreenWidth = Screen.width;
        }

        void Start()
        {
            Pager.SetPageCount(Pages.Count);
            float width = 0, scale = 1;
            for (int i = 1; i <= Pages.Count; i++)
            {
                GameObject page = (GameObject)Instantiate(PagePrefab);
                RectTransform rect = (RectTransform)page.transform;
                rect.SetParent(Content.transform, true);
                width = ScreenWidth / Scaler.localScale.x;
                rect.sizeDelta = new Vector2(width, 0);
                rect.localScale = Vector3.one;
                scale = rect.localScale.x;
                rect.anchoredPosition = new Vector2(Total, 0);
                Total += width * scale;
                TutorialPage tutorialPage = page.GetComponent<TutorialPage>();
                tutorialPage.Set(Pages[i - 1]);
                if (i == Pages.Count)
                {
                    tutorialPage.EnableFinish();
                    page.GetComponentInChildren<Button>().onClick.AddListener(Finish);
                }
            }
            RectTransform content = (RectTransform)Content.transform;
            content.sizeDelta = new Vector2(Pages.Count * width * scale, content.sizeDelta.y);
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
