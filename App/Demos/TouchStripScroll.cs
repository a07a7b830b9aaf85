using System.Globalization;
using KyvexEngine;

namespace KyvexApp
{
    // Moves the wide strip it sits on with the finger while the finger is on
    // the CurveTracker's line: the screen's left edge shows the strip's start,
    // its right edge the strip's end. Main thread only.
    public class TouchStripScroll : MonoBehaviour
    {
        public CurveTracker Tracker;
        public RectTransform Strip;

        void Start()
        {
            Strip = (RectTransform)transform;
            DebugConsole.Log(AppTexts.LogStripWidth + Strip.rect.width.ToString(CultureInfo.InvariantCulture));
        }

        // The strip's local x for a finger at touchX of the screen's width.
        public static float StripX(float touchX, float screenWidth, float stripWidth)
        {
            return -(touchX / screenWidth * stripWidth);
        }

        void Update()
        {
            if (Input.touchCount == 0 || Tracker == null || !Tracker.Touching)
                return;
            Vector3 place = Strip.localPosition;
            place.x = StripX(Input.GetTouch(0).position.x, Screen.width, Strip.rect.width);
            Strip.localPosition = place;
        }
    }
}
