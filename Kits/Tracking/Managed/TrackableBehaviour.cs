using System;
using System.Collections.Generic;
using KyvexEngine;

namespace KyvexTracking
{
    // Statuses of a trackable. Detected, Tracked and ExtendedTracked count
    // as found; every other value as lost.
    public static class TrackableStatus
    {
        public const int NotFound = 0;
        public const int Undefined = 1;
        public const int Detected = 2;
        public const int Tracked = 3;
        public const int ExtendedTracked = 4;

        public static bool IsFound(int status)
        {
            return status == Detected || status == Tracked || status == ExtendedTracked;
        }
    }

    // Told of each status change of a trackable.
    public interface ITrackableEventHandler
    {
        void OnTrackableStateChanged(int previousStatus, int newStatus);
    }

    // One image target in the scene: the target of its name in the active
    // data sets. The AR camera behaviour reports the target's status to it
    // each frame, and while the target is found places the game object at
    // the target's pose: the local x axis runs to the page's right, z to its
    // top and y out of its printed face, in the units of the target's size.
    //
    // Main thread only. Handlers hear every change, with the status before
    // and after it, inside the AR camera's update; registering a handler
    // calls it at once with (NotFound, the current status). A handler may
    // register or unregister handlers; that counts from the next change.
    public class TrackableBehaviour : MonoBehaviour
    {
        // The target's name in its data set.
        public string trackableName = "";

        static readonly List<TrackableBehaviour> s_Live = new List<TrackableBehaviour>();

        readonly List<ITrackableEventHandler> m_Handlers = new List<ITrackableEventHandler>();
        int m_Status = TrackableStatus.NotFound;

        public string TrackableName { get { return trackableName; } }
        public int CurrentStatus { get { return m_Status; } }

        // Whether an active data set holds a target of its name (else it is never found).
        public bool IsInActiveDataSet
        {
            get
            {
                NativeTrackableState state;
                return TrackingNative.KyvexTrackingGetTrackableState(trackableName, out state) != 0;
            }
        }

        public void RegisterTrackableEventHandler(ITrackableEventHandler handler)
        {
            m_Handlers.Add(handler);
            handler.OnTrackableStateChanged(TrackableStatus.NotFound, m_Status);
        }

        public bool UnregisterTrackableEventHandler(ITrackableEventHandler handler)
        {
            return m_Handlers.Remove(handler);
        }

        // Every trackable behaviour that woke and was not destroyed, in waking order.
        internal static List<TrackableBehaviour> Live { get { return s_Live; } }

        // A new status from the kit: on a change, every handler hears it.
        // One that throws is logged, and the next one hears it still.
        internal void ReportStatus(int status)
        {
            if (status == m_Status)
                return;
            int previous = m_Status;
            m_Status = status;
            foreach (ITrackableEventHandler handler in m_Handlers.ToArray())
            {
                try
                {
                    handler.OnTrackableStateChanged(previous, status);
                }
                catch (Exception e)
                {
                    Debug.LogException(e);
                }
            }
        }

        void Awake()
        {
            s_Live.Add(this);
        }

        void OnDestroy()
        {
            s_Live.Remove(this);
        }
    }
}
