using System;
using System.Collections;
using System.Runtime.CompilerServices;
using KyvexEngine;

// Script components whose lifecycle steps report to the test, which may
// answer that the step throws.
namespace KyvexTests
{
    public static class LifecycleHooks
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Step(KyvexEngine.Object self, string step);
    }

    public class LifecycleProbe : MonoBehaviour
    {
        protected void Step(string step)
        {
            if (LifecycleHooks.Step(this, step))
                throw new InvalidOperationException(step + " failed");
        }

        void Awake() { Step("Awake"); }
        void OnEnable() { Step("OnEnable"); }
        void Start() { Step("Start"); }
        void FixedUpdate() { Step("FixedUpdate"); }
        void Update() { Step("Update"); }
        void LateUpdate() { Step("LateUpdate"); }
        void OnDisable() { Step("OnDisable"); }
        void OnDestroy() { Step("OnDestroy"); }
    }

    public class MainProbe : LifecycleProbe
    {
        void Main() { Step("Main"); }
    }

    // Its Start is a coroutine: the first part runs where Start would.
    public class CoroutineStartProbe : LifecycleProbe
    {
        IEnumerator Start() { Step("Start"); yield return null; Step("Start resumed"); }
    }

    public class RenderObjectProbe : LifecycleProbe
    {
        void OnRenderObject() { Step("OnRenderObject"); }
    }

    public class ThrowingConstructorProbe : LifecycleProbe
    {
        public ThrowingConstructorProbe() { throw new InvalidOperationException("constructor"); }
    }

    public abstract class AbstractProbe : MonoBehaviour {}

    public class AssetProbe : ScriptableObject
    {
        void Step(string step) { LifecycleHooks.Step(this, step); }
        void Awake() { Step("Awake"); }
        void OnEnable() { Step("OnEnable"); }
        void Update() { Step("Update"); }
        void OnDisable() { Step("OnDisable"); }
        void OnDestroy() { Step("OnDestroy"); }
    }

    public class StateProbe : StateMachineBehaviour
    {
        void Step(string step) { LifecycleHooks.Step(this, step); }
        void Awake() { Step("Awake"); }
        void OnEnable() { Step("OnEnable"); }
        void OnDisable() { Step("OnDisable"); }
        void OnDestroy() { Step("OnDestroy"); }
    }

    // Methods called with one argument; each reports what it received.
    public class ArgumentProbe : MonoBehaviour
    {
        void Step(string step) { LifecycleHooks.Step(this, step); }
        void TakeInt(int value) { Step("TakeInt " + value); }
        void TakeDouble(double value) { Step("TakeDouble " + value.ToString(System.Globalization.CultureInfo.InvariantCulture)); }
        void TakeString(string value) { Step("TakeString " + value); }
        void TakeBool(bool value) { Step("TakeBool " + value); }
        void NoParameters() { Step("NoParameters"); }
    }

    public class CollisionExitProbe : MonoBehaviour
    {
        void OnCollisionExit() {}
    }

    public class ControllerHitProbe : MonoBehaviour
    {
        void OnControllerColliderHit(ScriptComponentArgument hit)
        {
            LifecycleHooks.Step(this, "Hit " + (hit == null ? "null" : "object"));
        }
        void OnPreCull() { LifecycleHooks.Step(this, "OnPreCull"); }
    }

    public class ScriptComponentArgument {}
    public class OtherArgument {}
}

namespace KyvexTests
{
    // A script component with one stored field.
    public class StoredValueProbe : MonoBehaviour
    {
        public int m_Value;
        void Awake() { LifecycleHooks.Step(this, "Awake " + m_Value); }
    }
}

namespace KyvexTests
{
    public class AudioFilterProbe : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels) {}
    }
}

namespace KyvexTests
{
    [Serializable]
    public struct BehaviourSlot
    {
        public MonoBehaviour behaviour;
    }

    // Holds references to script components: a field, an array and a field of a struct.
    public class BehaviourReferenceHolder
    {
        public MainProbe one;
        public MonoBehaviour[] many;
        public BehaviourSlot slot;
    }
}
