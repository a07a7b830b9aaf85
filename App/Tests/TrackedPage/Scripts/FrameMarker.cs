using KyvexEngine;

namespace TrackedPageChecks
{
    // Ends each frame's log lines with the frame's number.
    public class FrameMarker : MonoBehaviour
    {
        void LateUpdate()
        {
            Debug.Log("Tracked page check: frame " + Time.frameCount + " done");
        }
    }
}
