using KyvexEngine;

namespace KyvexTracking
{
    // The process-wide entry to the trackers (there is one, for image
    // targets) and to the kit's state of each trackable behaviour.
    // Main thread only.
    public sealed class TrackerManager
    {
        static readonly TrackerManager s_Instance = new TrackerManager();

        readonly ObjectTracker m_ObjectTracker = new ObjectTracker();

        public static TrackerManager Instance { get { return s_Instance; } }

        TrackerManager() {}

        public ObjectTracker GetObjectTracker() { return m_ObjectTracker; }

        // Whether the kit can run on this device: always.
        public bool IsReady() { return TrackingNative.KyvexTrackingIsReady() != 0; }

        // After a kit update: every trackable behaviour hears its target's
        // status first, then the found ones take their targets' poses (the
        // camera stands at the world origin looking along +z).
        internal void UpdateTrackables()
        {
            TrackableBehaviour[] trackables = TrackableBehaviour.Live.ToArray();
            var states = new NativeTrackableState[trackables.Length];
            for (int i = 0; i < trackables.Length; i++)
            {
                if (trackables[i] == null)
                    continue;  // destroyed by an earlier handler
                TrackingNative.KyvexTrackingGetTrackableState(trackables[i].TrackableName, out states[i]);
                trackables[i].ReportStatus(states[i].status);
            }
            for (int i = 0; i < trackables.Length; i++)
            {
                if (trackables[i] != null && TrackableStatus.IsFound(states[i].status))
                    PlaceAtPose(trackables[i].transform, states[i]);
            }
        }

        // The kit's camera space (y down) becomes the world's (y up), and the
        // target's axes (x right, y top, z out of the face) the transform's
        // (x right, y out of the face, z top): the two flips make a rotation.
        internal static void PlaceAtPose(Transform transform, NativeTrackableState pose)
        {
            var up = new Vector3(pose.r02, -pose.r12, pose.r22);       // the face's normal
            var forward = new Vector3(pose.r01, -pose.r11, pose.r21);  // the page's top
            transform.position = new Vector3(pose.tx, -pose.ty, pose.tz);
            transform.rotation = Quaternion.LookRotation(forward, up);
        }
    }
}
