using System;
using System.Collections.Generic;
using KyvexEngine;

namespace KyvexApp
{
    // Every scene change of the app: each transition sends its analytics
    // event (GoExtra none) and starts loading its scene in the background.
    // The navigator lives in the start scene and survives every load;
    // whenever the level with build index 1 (the content list) is loaded it
    // releases the asset bundle in use. Every loaded level starts without
    // the message popup: a popup belongs to the scene that showed it (the
    // page's sound loading, a download the scene change ended), and one
    // left over would stay over the next scene for good; a scene that
    // loads shows its own as it starts. Every
    // scene it loads has a navigation bar (a bundle's scene gets the one of
    // the start scene's navigation canvas), and
    // it hands the device's back key (Escape) to the bar of the scene shown.
    public class SceneNavigator : MonoBehaviour
    {
        public static SceneNavigator Instance;

        // The start scene's navigation canvas, for scenes without a bar of their own.
        public GameObject NavigationObject;

        // Whether the last transition's scene started loading (false: it is
        // neither in the build nor in a loaded bundle; the engine said why).
        public static bool LastLoadStarted { get; private set; }

        // Starts loading a scene in the background; false when it cannot be
        // found. Tests put their own in its place.
        internal static Func<string, bool> StartLoading = scene => Application.LoadLevelAsync(scene) != null;

        public static void GoContentList() { Go(AppTexts.EventContentList, AppTexts.SceneContentList); }
        public static void GoTutorial() { Go(AppTexts.SceneTutorial, AppTexts.SceneTutorial); }
        public static void GoHome() { Go(AppTexts.EventHome, AppTexts.SceneHome); }
        public static void GoBundleScene() { Go(AppTexts.EventBundle, AppTexts.SceneBundle); }
        public static void GoWebPage() { Go(AppTexts.SceneWebPage, AppTexts.SceneWebPage); }
        public static void GoSceneA() { Go(AppTexts.SceneA, AppTexts.SceneA); }
        public static void GoSceneB() { Go(AppTexts.SceneB, AppTexts.SceneB); }
        public static void GoExtra() { Go(null, AppTexts.SceneExtra); }

        static void Go(string eventName, string scene)
        {
            if (eventName != null)
                AppAnalytics.CustomEvent(eventName, new Dictionary<string, object>());
            DebugConsole.Log(AppTexts.LogGoing + scene);
            LastLoadStarted = StartLoading(scene);
        }

        void Awake()
        {
            Instance = this;
            DontDestroyOnLoad(gameObject);
        }

        void Update()
        {
            if (Input.GetKeyDown(KeyCode.Escape))
                NavigationBar.HardwareBack();
        }

        void OnLevelWasLoaded(int level)
        {
            NavigationBar.EnsureInScene(NavigationObject);
            if (AppController.Instance != null)
                AppController.Instance.Popup.Hide();
            if (Application.loadedLevelName == AppTexts.SceneBundle)
                DebugConsole.Log(AppTexts.LogBundleSceneShown);
            if (level != 1)
                return;
            DebugConsole.Log(AppTexts.LogListLevel);
            BundleManager.Instance.Unload();
        }
    }
}
