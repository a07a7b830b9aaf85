using System.IO;
using System.Linq;
using KyvexApp;
using KyvexEngine;
using KyvexTracking;

namespace KyvexAppBench
{
    // What the app's frame benchmark asks of the app between the frames it
    // times: the tracked page of an item whose files are in place (the
    // printed page's data set and a sound, from the folders the benchmark
    // names in KYVEX_BENCH_PAGE and KYVEX_BENCH_SOUND), home with its
    // scanner as the app first opens it (no page's data set left active by
    // an earlier tracked page, which home would go on tracking), and which scene shows and whether the page is found. The app's
    // own navigation loads the scenes; until the scene shown when one was
    // asked for has gone (it may be the same scene again), the state is
    // "loading". Main thread, between frames.
    public static class AppFrames
    {
        static Camera s_Leaving;  // a camera of the scene shown when a scene was asked for
        const int ItemId = 9001;
        const string Base = "http://localhost/items/9001/";

        static ContentItem Item()
        {
            return new ContentItem {
                Id = ItemId, EntryId = 1, Number = 1, Code = "ITEM-0003", Title = "Item 3",
                DataSetDescriptionUrl = Base + "page.xml", DataSetDataUrl = Base + "page.dat", MediaUrl = Base + "sound.wav",
            };
        }

        public static string OpenTrackedPage()
        {
            ContentItem item = Item();
            string page = System.Environment.GetEnvironmentVariable("KYVEX_BENCH_PAGE");
            Directory.CreateDirectory(Path.GetDirectoryName(AppPrefs.MediaPath(item)));
            File.Copy(Path.Combine(page, "page.xml"), AppPrefs.DataSetDescriptionPath(item), true);
            File.Copy(Path.Combine(page, "page.dat"), AppPrefs.DataSetDataPath(item), true);
            File.Copy(System.Environment.GetEnvironmentVariable("KYVEX_BENCH_SOUND"), AppPrefs.MediaPath(item), true);
            CurrentContent.Instance.Item = item;
            Leave();
            SceneNavigator.GoSceneA();
            return "";
        }

        public static string OpenHome()
        {
            ObjectTracker tracker = TrackerManager.Instance.GetObjectTracker();
            foreach (DataSet dataSet in tracker.GetDataSets().ToArray())
            {
                tracker.DeactivateDataSet(dataSet);
                tracker.DestroyDataSet(dataSet);
            }
            Leave();
            SceneNavigator.GoHome();
            return "";
        }

        static void Leave()
        {
            s_Leaving = Object.FindObjectOfType<Camera>();
        }

        // "<scene> found" while a page target is found, else "<scene> lost";
        // "loading" while the scene left is still shown.
        public static string State()
        {
            if (s_Leaving != null)
                return "loading";
            bool found = false;
            foreach (TrackableBehaviour target in Object.FindObjectsOfType<TrackableBehaviour>())
                found |= TrackableStatus.IsFound(target.CurrentStatus);
            return Application.loadedLevelName + (found ? " found" : " lost");
        }

        // "<width>x<height>" of the screen the frames are drawn on, in pixels.
        public static string ScreenSize()
        {
            return Screen.width + "x" + Screen.height;
        }
    }
}
