using System.Collections.Generic;

namespace KyvexApp
{
    // Page audio that listens to the page handlers in its list (see
    // PageAudioBehaviour); its button toggles between following the pages
    // and playing regardless of them.
    public class TrackedAudioToggle : PageAudioBehaviour
    {
        public List<PageTrackableHandler> handlers = new List<PageTrackableHandler>();

        protected virtual void Start()
        {
            TakeAudioSource();
            Subscribe();
        }

        protected void Subscribe()
        {
            foreach (PageTrackableHandler handler in handlers)
            {
                handler.Found += OnPageFound;
                handler.Lost += OnPageLost;
            }
        }

        public void ToggleMode()
        {
            followTracking = !followTracking;
            UpdateMode();
        }
    }
}
