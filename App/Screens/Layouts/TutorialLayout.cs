using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // The tutorial: the navigation bar (back to the content list when the
    // tutorial was opened from there, else none: the first run's tutorial
    // leads on only by its pages), its pages side by side in a horizontal
    // scroll view over the rest of the screen, snapped to the nearest page
    // when a drag ends with the page sound, the page label and a swipe hint
    // (hidden on the last page) along the bottom; each page shows its
    // heading, its body and, on the last page only, the finish button. On
    // the root canvas of the tutorial scene.
    public class TutorialLayout : MonoBehaviour
    {
        void Awake()
        {
            GameObject root = gameObject;
            ScreenParts.Screen(root);
            ScreenParts.Paint(ScreenParts.Fill("Backdrop", root), ScreenParts.Backdrop);
            GameObject prefabs = ScreenParts.PrefabHolder(root);

            GameObject view = ScreenParts.Rect("Pages", root, Vector2.zero, Vector2.one, new Vector2(0.5f, 0), Vector2.zero,
                                               new Vector2(0, -NavigationBar.Height));
            RectTransform content = ScreenParts.ScrollView(view, true, Vector2.zero, new Vector2(0, 1), ScreenParts.Left);
            SnapPager pager = view.AddComponent<SnapPager>();
            pager.PageLabelPrefix = AppTexts.PageLabelPrefix;
            pager.PageSound = UISounds.ClickSound;
            pager.PageLabel = ScreenParts.Label(Bottom(root, "PageLabel", 60), 14, ScreenParts.Ink, TextAnchor.MiddleCenter);
            GameObject hint = Bottom(root, "SwipeHint", 10);
            ScreenParts.Label(hint, 14, ScreenParts.Ink, TextAnchor.MiddleCenter).text = AppTexts.SwipeHint;
            pager.HideOnLast = hint;
            pager.PageLabel.text = AppTexts.PageLabelPrefix + AppTexts.PageLabelSpace + 1 + AppTexts.PageLabelSeparator +
                                   AppTexts.TutorialHeadings.Length;
            EventTrigger trigger = view.AddComponent<EventTrigger>();
            trigger.triggers.Add(Entry(EventTriggerType.BeginDrag, data => pager.StopSnapping()));
            trigger.triggers.Add(Entry(EventTriggerType.EndDrag, data => pager.Release()));

            TutorialPager tutorial = gameObject.AddComponent<TutorialPager>();
            tutorial.PagePrefab = Page(prefabs);
            tutorial.Pager = pager;
            tutorial.Content = content.gameObject;
            tutorial.Scaler = root.transform;
            tutorial.Pages = new List<TutorialPageData>();
            for (int i = 0; i < AppTexts.TutorialHeadings.Length; i++)
                tutorial.Pages.Add(new TutorialPageData { Heading = AppTexts.TutorialHeadings[i], Body = AppTexts.TutorialBodies[i] });

            int back = AppPrefs.GetReturnToList() ? NavigationBar.BackToContentList : NavigationBar.NoBack;
            NavigationBar.Make(root, back, false, false, AppTexts.TutorialTitle);
        }

        static EventTrigger.Entry Entry(EventTriggerType type, EngineAction<BaseEventData> action)
        {
            var entry = new EventTrigger.Entry { eventID = type };
            entry.callback.AddListener(action);
            return entry;
        }

        static GameObject Bottom(GameObject root, string name, float y)
        {
            return ScreenParts.Rect(name, root, new Vector2(0.5f, 0), new Vector2(0.5f, 0), new Vector2(0.5f, 0),
                                    new Vector2(0, y), new Vector2(280, 24));
        }

        const float HeadingHeight = 0.814f;  // the heading's middle, as a share of the page's height from its bottom
        const float BodyHeight = 0.61f;      // the body's middle, likewise

        static GameObject Page(GameObject prefabs)
        {
            GameObject page = ScreenParts.Rect("Page", prefabs, Vector2.zero, new Vector2(0, 1), ScreenParts.Left, Vector2.zero,
                                               Vector2.zero);
            ScreenParts.Paint(page, new Color(1, 1, 1, 0));
            TutorialPage tutorialPage = page.AddComponent<TutorialPage>();
            // Heading and body stand at shares of the page's height, so that
            // they keep apart on a landscape screen (a page 270 high) as on a
            // portrait one (430), where they stand 80 and 169 below the top;
            // the finish button stays clear of the page label below it.
            GameObject heading = ScreenParts.Rect("Heading", page, new Vector2(0, HeadingHeight), new Vector2(1, HeadingHeight),
                                                  ScreenParts.Centre, Vector2.zero, new Vector2(-40, 40));
            tutorialPage.HeadingText = ScreenParts.Label(heading, 24, ScreenParts.Accent, TextAnchor.MiddleCenter);
            GameObject body = ScreenParts.Rect("Body", page, new Vector2(0, BodyHeight), new Vector2(1, BodyHeight),
                                               ScreenParts.Centre, Vector2.zero, new Vector2(-40, 120));
            tutorialPage.BodyText = ScreenParts.Label(body, 16, ScreenParts.Ink, TextAnchor.MiddleCenter);
            GameObject picture = ScreenParts.Rect("Picture", page, ScreenParts.Centre, ScreenParts.Centre, ScreenParts.Centre,
                                                  new Vector2(0, -60), Vector2.zero);
            picture.AddComponent<CanvasRenderer>();
            tutorialPage.PictureImage = picture.AddComponent<RawImage>();
            GameObject finish = ScreenParts.Rect("Finish", page, new Vector2(0.5f, 0), new Vector2(0.5f, 0), new Vector2(0.5f, 0),
                                                 new Vector2(0, 90), new Vector2(200, 50));
            ScreenParts.CaptionedButton(finish, AppTexts.TutorialFinishCaption, ScreenParts.Accent);
            UISounds.AddClick(finish);
            tutorialPage.FinishButton = ShowWhenEnabled.AddHidden(finish);
            return page;
        }
    }
}
