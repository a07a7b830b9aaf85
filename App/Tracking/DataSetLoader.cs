using System.Collections;
using System.Linq;
using KyvexEngine;
using KyvexTracking;

namespace KyvexApp
{
    // Loads the image-target data set of the open content item (downloaded
    // into its folder: <data>/<Id>/<file of its data-set description URL>)
    // into the tracking kit and activates it, once the kit is ready (asked
    // every 0.5 s until it is, then a second later). Every data set loaded
    // before is deactivated and destroyed first, so only the open item's
    // pages are tracked, and an item without a data set (or whose file is
    // missing, or does not load) leaves none active. Acts once per scene
    // start. Main thread only.
    public class DataSetLoader : MonoBehaviour
    {
        public string dataSetPath = "";

        // Whether the last load activated a data set.
        public bool Loaded { get; private set; }
        public bool Done { get; private set; }

        void Start()
        {
            dataSetPath = DataSetPathOf(CurrentContent.Instance.Item);
            StartCoroutine(LoadWhenReady());
        }

        // Empty for no item, or an item without a data set.
        public static string DataSetPathOf(ContentItem item)
        {
            if (item == null || string.IsNullOrEmpty(item.DataSetDescriptionUrl))
                return "";
            return AppPrefs.DataSetDescriptionPath(item);
        }

        IEnumerator LoadWhenReady()
        {
            bool ready;
            do
            {
                ready = TrackerManager.Instance.IsReady();
                yield return new WaitForSeconds(ready ? 1.0f : 0.5f);
            } while (!ready);
            Loaded = Load();
            Done = true;
        }

        bool Load()
        {
            ObjectTracker tracker = TrackerManager.Instance.GetObjectTracker();
            DataSet[] earlier = tracker.GetDataSets().ToArray();
            foreach (DataSet dataSet in earlier)
            {
                tracker.DeactivateDataSet(dataSet);
                tracker.DestroyDataSet(dataSet);
            }
            if (earlier.Length > 0)
                DebugConsole.Log(AppTexts.LogDataSetsCleared + earlier.Length);
            if (!DataSet.Exists(dataSetPath, StorageType.Absolute))
            {
                DebugConsole.Log(AppTexts.LogDataSetMissing + dataSetPath);
                return false;
            }
            DataSet loaded = tracker.CreateDataSet();
            if (!loaded.Load(dataSetPath, StorageType.Absolute))
            {
                tracker.DestroyDataSet(loaded);
                DebugConsole.Log(AppTexts.LogDataSetFailed + dataSetPath);
                return false;
            }
            tracker.ActivateDataSet(loaded);
            DebugConsole.Log(AppTexts.LogDataSetLoaded + dataSetPath);
            return true;
        }
    }
}
