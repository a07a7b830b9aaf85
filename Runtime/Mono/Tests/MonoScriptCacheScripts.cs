// Script classes of the script-cache tests: one class per case of the
// message slots, the script kinds and the cache keys.
using System.Collections;
using KyvexEngine;

namespace KyvexTests
{
    public class CoroutineStart : MonoBehaviour { IEnumerator Start() { yield break; } }
    public class PlainStart : MonoBehaviour { void Start() {} }
    public class CoroutineUpdate : MonoBehaviour { IEnumerator Update() { yield break; } }
    public class UpdateWithParameter : MonoBehaviour { void Update(int frames) {} }
    public class NetworkViewOneParameter : MonoBehaviour { void OnSerializeNetworkView(BitStream stream) {} }
    public class NetworkViewWrongSecond : MonoBehaviour { void OnSerializeNetworkView(BitStream stream, int info) {} }
    public class NetworkViewBoth : MonoBehaviour { void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info) {} }
    public class CollisionAsInt : MonoBehaviour { void OnCollisionEnter(int collision) {} }
    public class LevelLoadedAsFloat : MonoBehaviour { void OnLevelWasLoaded(float level) {} }
    public class PauseAsInt : MonoBehaviour { void OnApplicationPause(int paused) {} }
    public class LevelLoadedAsInt : MonoBehaviour { void OnLevelWasLoaded(int level) {} }
    public class TriggerByCollider : MonoBehaviour { void OnTriggerEnter(Collider other) {} }
    public class TriggerByComponent : MonoBehaviour { void OnTriggerEnter(Component other) {} }
    public class TriggerByObject : MonoBehaviour { void OnTriggerEnter(object other) {} }
    public class TriggerByBoxCollider : MonoBehaviour { void OnTriggerEnter(BoxCollider other) {} }
    // A derived class declares Update again; the base's Awake is found in the base.
    public class BaseScript : MonoBehaviour { void Update() {} void Awake() {} }
    public class DerivedScript : BaseScript { void Update() {} }
    public class GenericScript<T> : MonoBehaviour { void Update() {} }
    public abstract class AbstractScript : MonoBehaviour { void Update() {} }
    public class NotAScript { void Update() {} }
    public class ScriptableSettings : ScriptableObject { void Awake() {} }
}

namespace N
{
    public class Outer { public class Inner : MonoBehaviour {} }
}

namespace KyvexTests
{
    // Stands in for SendMouseEvents.DoSendMouseEvents: records its argument.
    public static class MouseEventsProbe
    {
        public static string calls = "";
        static void DoSendMouseEvents(int skipRenderTextureCameras) { calls += skipRenderTextureCameras + " "; }
        public static string Take() { string taken = calls; calls = ""; return taken; }
    }

    // Stands in for Canvas.SendWillRenderCanvases: counts its calls, and
    // throws when asked to.
    public static class WillRenderProbe
    {
        public static string calls = "";
        public static bool fail;
        static void SendWillRenderCanvases()
        {
            calls += "will-render ";
            if (fail)
                throw new System.InvalidOperationException("will-render failed");
        }
        public static string Take() { string taken = calls; calls = ""; return taken; }
        public static void Fail() { fail = true; }
    }
}
