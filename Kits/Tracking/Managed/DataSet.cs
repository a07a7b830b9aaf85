namespace KyvexTracking
{
    // Where a data set's path points; only absolute file paths are supported.
    public enum StorageType
    {
        Application = 0,
        AppResources = 1,
        Absolute = 2,
    }

    // A data set of image targets: "<name>.xml" (which targets, with their
    // names and sizes) beside "<name>.dat" (their images). Made by the object
    // tracker, loaded once, then activated so that its targets are searched
    // for. A destroyed data set refuses everything. Main thread only.
    public sealed class DataSet
    {
        internal int Id { get; private set; }
        public string Path { get; private set; }

        internal DataSet(int id)
        {
            Id = id;
        }

        // Whether both files of a data set are there.
        public static bool Exists(string path, StorageType storageType)
        {
            return path != null && TrackingNative.KyvexTrackingDataSetExists(path, (int)storageType) != 0;
        }

        public static bool Exists(string path, int storageType) { return Exists(path, (StorageType)storageType); }

        // False (and logged by the kit) for files that cannot be read or do not
        // agree, and for a second load.
        public bool Load(string path, StorageType storageType)
        {
            if (path == null || TrackingNative.KyvexTrackingLoadDataSet(Id, path, (int)storageType) == 0)
                return false;
            Path = path;
            return true;
        }

        public bool Load(string path, int storageType) { return Load(path, (StorageType)storageType); }

        public bool IsActive { get { return TrackingNative.KyvexTrackingIsDataSetActive(Id) != 0; } }
    }
}
