using KyvexEngine;
using KyvexTracking;

namespace KyvexApp
{
    // Loads and activates, as the scene wakes, the image-target data set
    // stored with the data folder (FileName, its description file), so the
    // first camera frames are searched for its pages; a set that does not
    // load or activate is logged as an error and leaves none active. Main
    // thread only.
    public class FolderDataSet : MonoBehaviour
    {
        public string FileName = "";

        void Awake()
        {
            string path = Application.dataPath + AppTexts.PathSeparator + FileName;
            ObjectTracker tracker = TrackerManager.Instance.GetObjectTracker();
            DataSet dataSet = tracker.CreateDataSet();
            if (!dataSet.Load(path, StorageType.Absolute) || !tracker.ActivateDataSet(dataSet))
                DebugConsole.LogError(AppTexts.DemoDataSetFailed + path);
        }
    }
}
