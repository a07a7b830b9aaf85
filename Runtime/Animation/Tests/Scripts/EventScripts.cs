using System.Collections;
using System.Runtime.CompilerServices;
using KyvexEngine;

namespace KyvexAnimationTests
{
    public enum Gait
    {
        Walk = 0,
        Run = 7
    }

    // Event handlers of every signature an event can call, journaling what they get.
    public class EventHandlers : MonoBehaviour
    {
        void Hit(float value) { Journal.Add("hit " + value.ToString("0.###")); }
        void NoArguments() { Journal.Add("none"); }
        void TakesFloat(float value) { Journal.Add("float " + value.ToString("0.##")); }
        void TakesInt(int value) { Journal.Add("int " + value); }
        void TakesString(string value) { Journal.Add("string " + value); }
        void TakesEnum(Gait value) { Journal.Add("enum " + value); }
        void TakesTransform(Transform value) { Journal.Add(value == null ? "transform null" : "transform set"); }
        void TakesEvent(AnimationEvent value)
        {
            Journal.Add("event " + value.functionName + " " + value.stringParameter + " " + value.intParameter + " " +
                        value.time.ToString("0.##") + " " + value.isFiredByAnimator + " " + value.animatorClipInfo.weight.ToString("0.##"));
        }
        void TwoParameters(int a, int b) { Journal.Add("two"); }
        IEnumerator Routine()
        {
            Journal.Add("routine");
            yield break;
        }
        void Both() { Journal.Add("first"); }
        void Spoil(float value)
        {
            Journal.Add("spoil " + value.ToString("0.##"));
            EventHooks.Spoil();
        }
    }

    public class SecondHandlers : MonoBehaviour
    {
        void Both() { Journal.Add("second"); }
    }

    public static class EventHooks
    {
        // What the test makes of the clip being swept.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Spoil();
    }
}
