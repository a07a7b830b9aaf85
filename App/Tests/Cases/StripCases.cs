using System;
using KyvexApp;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexAppTests
{
    // The content strip kept in range and moved with the finger, the
    // garbage collection ticker's frames, and the navigation buttons with
    // and without the scene navigator (last: they load other levels).
    public static class StripCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                var clamps = new[] { new { X = 50f, Expected = 0f }, new { X = -3500f, Expected = -2999f }, new { X = -1200f, Expected = -1200f } };
                foreach (var row in clamps)
                    report.Same(StripClamp.Clamped(row.X, 3000), row.Expected, "the strip's x " + row.X + " clamped");

                var strip = new GameObject("strip", typeof(RectTransform));
                ((RectTransform)strip.transform).sizeDelta = new Vector2(3000, 100);
                strip.transform.localPosition = new Vector3(-3500, 7, 0);
                StripClamp clamp = strip.AddComponent<StripClamp>();
                clamp.Follower = new GameObject("follower");
                Frames.Tick(1);
                report.Same(strip.transform.localPosition, new Vector3(-2999, 7, 0), "the strip kept in range, y kept");
                report.Same(clamp.Follower.transform.localPosition, strip.transform.localPosition, "the follower follows");

                report.Same(TouchStripScroll.StripX(512, 1024, 3000), -1500f, "a touch mid-screen shows the strip's middle");
                report.Same(TouchStripScroll.StripX(0, 1024, 3000), 0f, "the left edge shows its start");
                strip.AddComponent<TouchStripScroll>();
                Frames.Tick(1);
                report.Same(strip.transform.localPosition, new Vector3(-2999, 7, 0), "without the tracker's touch nothing moves");

                var fractions = new[]
                {
                    new { X = 0f, Width = 3000f, Fraction = 0f }, new { X = -2999f, Width = 3000f, Fraction = 1f },
                    new { X = -1499.5f, Width = 3000f, Fraction = 0.5f }, new { X = 50f, Width = 3000f, Fraction = 0f },
                    new { X = -10f, Width = 0f, Fraction = 0f },
                };
                foreach (var row in fractions)
                    report.Same(ChartSelector.StripFraction(row.X, row.Width), row.Fraction,
                                "the chart's fraction of a strip at " + row.X + " of width " + row.Width);

                foreach (int frame in new[] { 0, 30, 60, 90 })
                    report.That(GcTicker.CollectsOn(frame), "collects on frame " + frame);
                foreach (int frame in new[] { 1, 29, 31, 59, 61 })
                    report.That(!GcTicker.CollectsOn(frame), "does not collect on frame " + frame);
                KyvexEngine.Object.Destroy(clamp.Follower);
                KyvexEngine.Object.Destroy(strip);
                Buttons(report);
            });
        }

        static void Buttons(Report report)
        {
            AppController.Instance.Popup.Show();
            ClosePopupAction.Close();
            report.That(!AppController.Instance.Popup.Visible, "the close action hides the popup");

            SceneNavigator navigator = SceneNavigator.Instance;
            SceneNavigator.Instance = null;
            AppPrefs.SetReturnToList(false);
            report.Raises<NullReferenceException>(() => TutorialButton.Clicked(), "the tutorial button without a navigator");
            report.That(AppPrefs.GetReturnToList(), "the tutorial's return to the list was marked all the same");
            report.Raises<NullReferenceException>(() => HomeButton.Clicked(), "the home button without a navigator");
            var opened = new GameObject(AppTexts.OpenedContentObjectName);
            report.Raises<NullReferenceException>(() => ContentListButton.Clicked(), "the list button without a navigator");
            report.That(opened == null, "the opened content went all the same");
            SceneNavigator.Instance = navigator;

            var cases = new[]
            {
                Tuple.Create<Type, string>(typeof(TutorialButton), AppTexts.SceneTutorial),
                Tuple.Create<Type, string>(typeof(HomeButton), AppTexts.SceneHome),
                Tuple.Create<Type, string>(typeof(ContentListButton), AppTexts.SceneContentList),
            };
            foreach (var c in cases)
            {
                var holder = new GameObject(c.Item1.Name, typeof(RectTransform));
                Button button = holder.AddComponent<Button>();
                holder.AddComponent(c.Item1);
                opened = new GameObject(AppTexts.OpenedContentObjectName);
                Frames.Tick(1);
                button.onClick.Invoke();
                if (c.Item1 == typeof(ContentListButton))
                    report.That(opened == null, "the list button destroys the opened content at once");
                report.That(Frames.Until(() => Application.loadedLevelName == c.Item2, 10), c.Item1.Name + " loads " + c.Item2);
            }
        }
    }
}
