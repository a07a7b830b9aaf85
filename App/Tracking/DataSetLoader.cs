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
    // missing, or does not load) leaves none active. Whatever keeps the page
    // from being recognised is logged and told in the popup for
    // MessageSeconds: no data set, one that cannot be read (missing or
    // damaged files), or one without the target of an image target in the
    // scene. Acts once per scene start. The data set it activated belongs to
    // its scene: when the scene goes (the user leaves the page), it is
    // deactivated and destroyed, so the AR camera of the next scene (home,
    // which only scans codes) tracks no page nobody sees; opening the page
    // again loads it again. Main thread only.
    public class DataSetLoader : MonoBehaviour
    {
        public const float MessageSeconds = 8.0f;

        public string dataSetPath = "";

        // Whether the last load activated a data set.
        public bool Loaded { get; private set; }
        public bool Done { get; private set; }

        DataSet m_Active;  // the data set this loader activated; null before the load and after a refusal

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
            if (dataSetPath.Length == 0)
                return Refuse(AppTexts.LogNoDataSet, AppTexts.NoDataSetText);
            if (!DataSet.Exists(dataSetPath, StorageType.Absolute))
                return Refuse(AppTexts.LogDataSetMissing + dataSetPath, AppTexts.DataSetFailedText);
            DataSet loaded = tracker.CreateDataSet();
            if (!loaded.Load(dataSetPath, StorageType.Absolute))
            {
                tracker.DestroyDataSet(loaded);
                return Refuse(AppTexts.LogDataSetFailed + dataSetPath, AppTexts.DataSetFailedText);
            }
            tracker.ActivateDataSet(loaded);
            m_Active = loaded;
            DebugConsole.Log(AppTexts.LogDataSetLoaded + dataSetPath);
            foreach (TrackableBehaviour target in FindObjectsOfType<TrackableBehaviour>())
                if (!target.IsInActiveDataSet)
                    Refuse(AppTexts.LogTargetMissing + target.TrackableName, AppTexts.TargetMissingText);
            return true;
        }

        void OnDestroy()
        {
            if (m_Active == null)
                return;
            // A later loader may have destroyed it already; the tracker then refuses both.
            ObjectTracker tracker = TrackerManager.Instance.GetObjectTracker();
            tracker.DeactivateDataSet(m_Active);
            if (tracker.DestroyDataSet(m_Active))
                DebugConsole.Log(AppTexts.LogDataSetReleased + dataSetPath);
            m_Active = null;
        }

        static bool Refuse(string logLine, string message)
        {
            DebugConsole.LogError(logLine);
            AppController.Instance.ShowFor(AppTexts.ErrorTitle, message, MessageSeconds);
            return false;
        }
    }
}
