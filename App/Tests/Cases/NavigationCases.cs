using System;
using System.Collections.Generic;
using System.IO;
using KyvexApp;
using KyvexEngine;

namespace KyvexAppTests
{
    // SceneNavigator's transitions (each its own analytics event, GoExtra
    // none) and its tidying when the content list (build index 1) loads;
    // BundleManager's one bundle: a second one releases the first, the
    // content list releases it, another level keeps it; a failed fetch;
    // a navigation bar in every scene it loads (a scene without one gets one).
    public static class NavigationCases
    {
        static string Bundle(string name)
        {
            string folder = Environment.GetEnvironmentVariable("KYVEX_APP_TEST_BUNDLES");
            return "file://" + Path.Combine(folder, name + ".kyvex3d");
        }

        public static string Run()
        {
            return Report.Of(report =>
            {
                var events = new List<string>();
                AppAnalytics.Sink = (name, parameters) =>
                {
                    events.Add(name + (parameters.Count == 0 ? "" : " with parameters"));
                    return 0;
                };
                Transitions(report, events);
                BarInEveryScene(report);
                string fetchError = Bundles(report);
                ContentListTidies(report);
                SceneBundles(report, fetchError);
            });
        }

        static void Transitions(Report report, List<string> events)
        {
            var cases = new[]
            {
                Tuple.Create<Action, string>(SceneNavigator.GoSceneB, "VideoPage"),
                Tuple.Create<Action, string>(SceneNavigator.GoWebPage, "WebPage"),
                Tuple.Create<Action, string>(SceneNavigator.GoSceneA, "TrackedPage"),
                Tuple.Create<Action, string>(SceneNavigator.GoBundleScene, "Bundle"),
                Tuple.Create<Action, string>(SceneNavigator.GoExtra, ""),
                Tuple.Create<Action, string>(SceneNavigator.GoTutorial, "Tutorial"),
                Tuple.Create<Action, string>(SceneNavigator.GoContentList, "ContentList"),
                Tuple.Create<Action, string>(SceneNavigator.GoHome, "Home"),
            };
            foreach (var c in cases)
            {
                events.Clear();
                c.Item1();
                report.Same(string.Join(",", events), c.Item2, "the event of " + c.Item1.Method.Name);
            }
            report.That(Frames.Until(() => Application.loadedLevelName == AppTexts.SceneHome),
                        "the last transition's scene loads");
            SceneNavigator navigator = SceneNavigator.Instance;
            report.That(navigator != null, "the navigator survives the loads");
        }

        static AssetBundle Load(string url, out string error)
        {
            AssetBundle loaded = null;
            string failure = null;
            bool ended = false;
            BundleManager.Instance.Load(url, bundle => { loaded = bundle; ended = true; },
                                        text => { failure = text; ended = true; });
            Frames.Until(() => ended);
            error = failure;
            return loaded;
        }

        // Answers the error text of a bundle that cannot be fetched.
        static string Bundles(Report report)
        {
            string error;
            AssetBundle first = Load(Bundle("first"), out error);
            report.That(first != null && BundleManager.Instance.LoadedBundle == first, "a bundle loads and is held");
            AssetBundle second = Load(Bundle("second"), out error);
            report.That(second != null && BundleManager.Instance.LoadedBundle == second, "a second bundle is held");
            AssetBundle again = Load(Bundle("first"), out error);
            report.That(again != null && error == null, "the first was released, so it loads again: " + error);

            SceneNavigator.GoTutorial();
            report.That(Frames.Until(() => Application.loadedLevelName == AppTexts.SceneTutorial),
                        "the tutorial loads");
            report.That(BundleManager.Instance.LoadedBundle == again, "another level keeps the bundle");

            AssetBundle missing = Load(Bundle("missing"), out error);
            report.That(missing == null && error != null, "a bundle that cannot be fetched gives its error");
            report.That(BundleManager.Instance.LoadedBundle == again, "and leaves the held bundle");
            report.That(BundleManager.Instance.transform.Find(AppTexts.BundleFetcherObjectName) != null,
                        "its fetcher stays");
            return error ?? "";
        }

        static void ContentListTidies(Report report)
        {
            AppController.Instance.Popup.Show();
            SceneNavigator.GoContentList();
            report.That(Frames.Until(() => Application.loadedLevel == 1), "the content list loads");
            Frames.Tick(1);
            report.That(!AppController.Instance.Popup.Visible, "loading index 1 hides the popup");
            report.That(BundleManager.Instance.LoadedBundle == null, "and releases the bundle");
            report.That(DebugConsole.Instance.Text.Contains(AppTexts.LogBundleUnloaded), "releasing is logged");

            // The console went with the scene; the new one holds what came after the load.
            // A popup left showing (a page's sound still loading as the user went home)
            // goes with its scene too.
            AppController.Instance.Popup.Show();
            SceneNavigator.GoHome();
            Frames.Until(() => Application.loadedLevelName == AppTexts.SceneHome);
            Frames.Tick(1);
            report.That(!AppController.Instance.Popup.Visible, "home starts without the popup left over");
            SceneNavigator.GoContentList();
            Frames.Until(() => Application.loadedLevel == 1);
            Frames.Tick(1);
            report.That(DebugConsole.Instance.Text.Contains(AppTexts.LogListLevel) &&
                        !DebugConsole.Instance.Text.Contains(AppTexts.LogBundleUnloaded),
                        "with no bundle held nothing is unloaded");
        }

        // Home (loaded last) has its own bar and no way back; a scene without
        // a bar, as a bundle's scene comes, gets one back to the content list
        // with Home as it loads.
        static void BarInEveryScene(Report report)
        {
            report.Same(KyvexEngine.Object.FindObjectsOfType<NavigationBar>().Length, 1, "home's bar, and no second one");
            NavigationBar home = NavigationBar.Current;
            report.That(home != null && !home.HasBack && home.BackControl == null, "home has no way back");
            GameObject navigation = SceneNavigator.Instance.NavigationObject;
            report.That(navigation != null && !navigation.activeSelf, "the start scene's navigation canvas is hidden");
            KyvexEngine.Object.DestroyImmediate(home.gameObject);
            NavigationBar.EnsureInScene(navigation);
            NavigationBar made = NavigationBar.Current;
            report.That(navigation.activeSelf && made != null && made.transform.IsChildOf(navigation.transform) &&
                        made.BackTo == NavigationBar.BackToContentList && made.BackControl != null &&
                        made.RightControl != null, "a scene without a bar gets one: back to the content list, and Home");
        }

        // A scene bundle's loader loads the bundle's scene (not in this
        // build: the engine says so) and registers nothing; a bundle that
        // cannot be fetched only logs.
        static void SceneBundles(Report report, string fetchError)
        {
            EngineLog.Clear();
            SceneBundleLoader.Create(BundleManager.Instance, Bundle("missing"), null);
            report.That(fetchError.Length > 0 && Frames.Until(() => EngineLog.Text().Contains(fetchError), 5),
                        "a missing scene bundle's error is logged: " + fetchError);
            report.That(!EngineLog.Text().Contains("'" + AppTexts.SceneBundle + "'"), "and no scene is loaded");

            EngineLog.Clear();
            SceneBundleLoader.Create(BundleManager.Instance.gameObject, Bundle("second"), null);
            report.That(Frames.Until(() => EngineLog.Text().Contains("Scene '" + AppTexts.SceneBundle + "'")),
                        "a fetched bundle's scene is loaded: " + EngineLog.Text());
            report.That(BundleManager.Instance.LoadedBundle == null, "the loader's bundle is not the manager's");
        }
    }
}
