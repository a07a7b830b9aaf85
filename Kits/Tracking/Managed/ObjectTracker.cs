using System.Collections.Generic;

namespace KyvexTracking
{
    // The tracker of image targets: makes data sets, keeps which are active
    // (any number at once) and finds their targets in the camera frames.
    // Changes count from the next frame. Main thread only.
    public sealed class ObjectTracker
    {
        readonly Dictionary<int, DataSet> m_DataSets = new Dictionary<int, DataSet>();

        internal ObjectTracker() {}

        // An empty data set; load it, then activate it.
        public DataSet CreateDataSet()
        {
            var dataSet = new DataSet(TrackingNative.KyvexTrackingCreateDataSet());
            m_DataSets[dataSet.Id] = dataSet;
            return dataSet;
        }

        // Refuses an active data set, and one this tracker did not make.
        public bool DestroyDataSet(DataSet dataSet)
        {
            if (!Owns(dataSet) || TrackingNative.KyvexTrackingDestroyDataSet(dataSet.Id) == 0)
                return false;
            m_DataSets.Remove(dataSet.Id);
            return true;
        }

        // Refuses a data set that is not loaded.
        public bool ActivateDataSet(DataSet dataSet)
        {
            return Owns(dataSet) && TrackingNative.KyvexTrackingActivateDataSet(dataSet.Id) != 0;
        }

        // Its targets become not found at the next frame.
        public bool DeactivateDataSet(DataSet dataSet)
        {
            return Owns(dataSet) && TrackingNative.KyvexTrackingDeactivateDataSet(dataSet.Id) != 0;
        }

        // In the order they were made.
        public IEnumerable<DataSet> GetActiveDataSets() { return DataSets(true); }
        public IEnumerable<DataSet> GetDataSets() { return DataSets(false); }

        List<DataSet> DataSets(bool activeOnly)
        {
            int flag = activeOnly ? 1 : 0;
            var ids = new int[TrackingNative.KyvexTrackingGetDataSets(flag, null, 0)];
            int count = TrackingNative.KyvexTrackingGetDataSets(flag, ids, ids.Length);
            var found = new List<DataSet>();
            for (int i = 0; i < count && i < ids.Length; i++)
            {
                DataSet dataSet;
                if (m_DataSets.TryGetValue(ids[i], out dataSet))
                    found.Add(dataSet);
            }
            return found;
        }

        bool Owns(DataSet dataSet)
        {
            DataSet own;
            return dataSet != null && m_DataSets.TryGetValue(dataSet.Id, out own) && own == dataSet;
        }
    }
}
