using KyvexEngine;
using KyvexTracking;

namespace TrackedPageChecks
{
    // Loads and activates the data set of the data folder's file named
    // fileName as the scene wakes, so that the first camera frames are
    // searched for its pages.
    public class PageDataSet : MonoBehaviour
    {
        public string fileName = "";

        void Awake()
        {
            string path = Application.dataPath + "/" + fileName;
            ObjectTracker tracker = TrackerManager.Instance.GetObjectTracker();
            DataSet dataSet = tracker.CreateDataSet();
            bool active = dataSet.Load(path, StorageType.Absolute) && tracker.ActivateDataSet(dataSet);
            Debug.Log("Tracked page check: data set " + path + (active ? " active" : " did not load"));
        }
    }
}
