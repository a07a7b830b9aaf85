using System.Collections.Generic;
using KyvexApp;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexAppTests
{
    // The tutorial pager over a page prefab made here: three pages side by
    // side, a screen wide in content units (Scaler x 0.5), the content as
    // wide as all of them; headings upper-cased, escaped line breaks made
    // real in the record too; only the last page's finish button on; the
    // snap pager gets the count whichever starts first; Finish marks the
    // tutorial seen and goes to the content list when asked to (clearing
    // the flag), else home.
    public static class TutorialCases
    {
        static GameObject PagePrefab()
        {
            GameObject prefab = new GameObject("PagePrefab", typeof(RectTransform));
            TutorialPage page = prefab.AddComponent<TutorialPage>();
            page.HeadingText = Child(prefab, "Heading").AddComponent<Text>();
            page.BodyText = Child(prefab, "Body").AddComponent<Text>();
            Button button = prefab.AddComponent<Button>();
            button.enabled = false;
            page.FinishButton = button;
            return prefab;
        }

        static GameObject Child(GameObject parent, string name)
        {
            GameObject child = new GameObject(name, typeof(RectTransform));
            child.transform.SetParent(parent.transform, false);
            return child;
        }

        static TutorialPager Tutorial(out GameObject content)
        {
            GameObject view = new GameObject("Pages", typeof(RectTransform));
            content = Child(view, "Content");
            view.AddComponent<ScrollRect>().content = (RectTransform)content.transform;
            SnapPager snap = view.AddComponent<SnapPager>();
            GameObject scaler = new GameObject("Scaler");
            scaler.transform.localScale = new Vector3(0.5f, 0.5f, 1);
            TutorialPager pager = new GameObject("Tutorial").AddComponent<TutorialPager>();
            pager.PagePrefab = PagePrefab();
            pager.Pager = snap;
            pager.Content = content;
            pager.Scaler = scaler.transform;
            pager.Pages = new List<TutorialPageData> {
                new TutorialPageData { Heading = "Welcome", Body = "Point the camera\\nat a page" },
                new TutorialPageData { Heading = "Scan", Body = "Codes" },
                new TutorialPageData { Heading = "Done", Body = "Enjoy" } };
            return pager;
        }

        public static string Run()
        {
            return Report.Of(report =>
            {
                GameObject content;
                TutorialPager pager = Tutorial(out content);
                Frames.Tick(1);
                report.Same(pager.ScreenWidth, Screen.width, "the screen width is taken as it wakes");
                float width = Screen.width / 0.5f;
                TutorialPage[] pages = content.GetComponentsInChildren<TutorialPage>();
                report.Same(pages.Length, 3, "one page per record under the content");
                for (int i = 0; i < pages.Length; i++)
                {
                    RectTransform rect = (RectTransform)pages[i].transform;
                    report.That(rect.anchoredPosition.x == i * width && rect.sizeDelta.x == width,
                                "page " + (i + 1) + " a screen wide at " + i * width + ": " + rect.anchoredPosition + " " + rect.sizeDelta);
                    report.Same(pages[i].FinishButton.enabled, i == 2, "page " + (i + 1) + "'s finish button");
                }
                report.Same(((RectTransform)content.transform).sizeDelta.x, 3 * width, "the content holds the three pages");
                report.Same(pages[0].HeadingText.text, "WELCOME", "the heading upper-cased");
                report.Same(pages[0].BodyText.text, "Point the camera\nat a page", "escaped line breaks made real");
                report.Same(pager.Pages[0].Body, "Point the camera\nat a page", "in the record too");
                report.Same(pager.Pager.Positions.Length + " " + pager.Pager.Positions[1], "3 0.5", "the snap pager has the count");

                AppPrefs.SetTutorialSeen(0);
                AppPrefs.SetReturnToList(true);
                pages[2].GetComponent<Button>().onClick.Invoke();
                report.That(Frames.Until(() => Application.loadedLevelName == AppTexts.SceneContentList),
                            "from the content list the last page goes back there");
                report.That(AppPrefs.GetTutorialSeen() == 1 && !AppPrefs.GetReturnToList(), "seen, and the flag cleared");

                AppPrefs.SetTutorialSeen(0);
                Tutorial(out content);
                Frames.Tick(1);
                content.GetComponentsInChildren<TutorialPage>()[2].GetComponent<Button>().onClick.Invoke();
                report.That(Frames.Until(() => Application.loadedLevelName == AppTexts.SceneHome), "otherwise it goes home");
                report.Same(AppPrefs.GetTutorialSeen(), 1, "seen");
            });
        }
    }
}
