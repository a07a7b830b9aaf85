using System;
using KyvexEngine;
using KyvexTracking;

namespace KyvexApp
{
    // On an image target: shows the page's content (every renderer and
    // collider of the target and its descendants, inactive ones included)
    // while the tracking kit finds the page, hides it while it does not, and
    // raises Found or Lost on each status the kit reports. Statuses 2, 3 and
    // 4 count as found, every other as lost; a repeated found status (3 to 4)
    // shows the content and raises Found again. Until the kit tracks the
    // page it counts as lost from Start on. Without a trackable behaviour on
    // its object it never registers and never changes the content.
    // Main thread only: status changes arrive inside the kit's update.
    public class PageTrackableHandler : MonoBehaviour, ITrackableEventHandler
    {
        public event Action Found;
        public event Action Lost;

        TrackableBehaviour trackable;

        public TrackableBehaviour Trackable { get { return trackable; } }

        void Start()
        {
            trackable = GetComponent<TrackableBehaviour>();
            if (trackable != null)
                trackable.RegisterTrackableEventHandler(this);
        }

        public void OnTrackableStateChanged(int previousStatus, int newStatus)
        {
            if (TrackableStatus.IsFound(newStatus))
            {
                OnTrackingFound();
                if (Found != null)
                    Found();
            }
            else
            {
                OnTrackingLost();
                if (Lost != null)
                    Lost();
            }
        }

        void OnTrackingFound() { ShowContent(true, AppTexts.LogTrackableFound); }
        void OnTrackingLost() { ShowContent(false, AppTexts.LogTrackableLost); }

        void ShowContent(bool shown, string wording)
        {
            foreach (Renderer renderer in GetComponentsInChildren<Renderer>(true))
                renderer.enabled = shown;
            foreach (Collider collider in GetComponentsInChildren<Collider>(true))
                collider.enabled = shown;
            Debug.Log(AppTexts.LogTrackablePrefix + trackable.TrackableName + wording);
        }
    }
}
