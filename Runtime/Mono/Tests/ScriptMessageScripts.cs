using System;
using KyvexEngine;

// Receivers of queued script messages; each reports what it received.
namespace KyvexTests
{
    public class MessageProbe : MonoBehaviour
    {
        void OnPush(string text) { LifecycleHooks.Step(this, "OnPush " + text); }
        void OnPushKind(string text) { LifecycleHooks.Step(this, text == null ? "null" : "length " + text.Length); }

        // Reports how deep the arrays nest and what the innermost holds.
        void OnValue(object value)
        {
            int depth = 0;
            while (value is object[])
            {
                ++depth;
                object[] array = (object[])value;
                value = array.Length > 0 ? array[0] : "empty";
            }
            LifecycleHooks.Step(this, "depth " + depth + " " + (value == null ? "null" : value.ToString()));
        }
    }
}
