using KyvexEngine;

// A script component for the player's lifecycle checks: it logs each focus
// and pause message it receives, so the order shows in the player's output.
namespace KyvexPlayerTests
{
    public class LifecycleRecorder : MonoBehaviour
    {
        void OnApplicationFocus(bool focused) { Debug.Log("Recorder OnApplicationFocus(" + focused + ")"); }
        void OnApplicationPause(bool paused) { Debug.Log("Recorder OnApplicationPause(" + paused + ")"); }
    }
}
