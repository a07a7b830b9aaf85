using System;
using System.Reflection;
using System.Text;
using KyvexEngine;
using KyvexEngineTests;

namespace KyvexAnimationTests
{
    // The script side of animation: name hashes, animation events, the state
    // and transition records, and the Animator's calls on an animator that
    // the test hands in.
    public static class AnimatorScriptApiCases
    {
        const BindingFlags kPrivate = BindingFlags.NonPublic | BindingFlags.Instance;

        // The record with its private fields set by name (boxed, so value types work).
        static T With<T>(T record, string field, object value)
        {
            object boxed = record;
            typeof(T).GetField(field, kPrivate).SetValue(boxed, value);
            return (T)boxed;
        }

        // The reference CRC-32 (bitwise, reflected 0xEDB88320) of the UTF-8 bytes.
        static int Crc32(string text)
        {
            uint crc = 0xFFFFFFFF;
            foreach (byte b in Encoding.UTF8.GetBytes(text))
            {
                crc ^= b;
                for (int k = 0; k < 8; ++k)
                    crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
            }
            return unchecked((int)~crc);
        }

        public static string Hashes()
        {
            return CaseTable.Run(t =>
            {
                t.Same(Animator.StringToHash(""), 0, "empty");
                t.Same(Animator.StringToHash(null), 0, "null");
                t.Same(Animator.StringToHash("123456789"), unchecked((int)0xCBF43926), "check value");
                t.That(Animator.StringToHash("123456789") < 0, "bit 31 set reads negative");
                t.Same(Animator.StringToHash("\u00e9t\u00e9 \u65e5"), Crc32("\u00e9t\u00e9 \u65e5"), "non-ASCII: its UTF-8 bytes");
                t.Same(Animator.StringToHash("Go"), Animator.StringToHash("G" + "o"), "equal strings");
                t.That(Animator.StringToHash("Go") != Animator.StringToHash("go"), "case matters");
            });
        }

        // Reads animatorStateInfo of a new event (the test counts the logged errors).
        public static string NewEvent()
        {
            return CaseTable.Run(t =>
            {
                AnimationEvent e = new AnimationEvent();
                t.Same((int)e.messageOptions, 0, "messageOptions");
                t.Same(e.functionName, "", "functionName");
                t.Same(e.stringParameter, "", "stringParameter");
                t.That(!e.isFiredByLegacy && !e.isFiredByAnimator, "fired by nobody");
                AnimatorStateInfo info = e.animatorStateInfo;
                t.Same(info.fullPathHash + info.shortNameHash + info.tagHash, 0, "zeroed state record");
                t.Same(info.normalizedTime, 0.0f, "zeroed state time");
            });
        }

        public static string Events()
        {
            return CaseTable.Run(t =>
            {
                AnimationEvent e = new AnimationEvent();
#pragma warning disable 618
                e.data = "via data";
                t.Same(e.stringParameter, "via data", "data writes stringParameter");
                e.stringParameter = "direct";
                t.Same(e.data, "direct", "data reads stringParameter");
#pragma warning restore 618
                FieldInfo source = typeof(AnimationEvent).GetField("m_Source", kPrivate);
                int[] sources = { 0, 1, 2, 3 };
                foreach (int s in sources)
                {
                    source.SetValue(e, s);
                    t.Same(e.isFiredByLegacy, s == 1, "legacy for source " + s);
                    t.Same(e.isFiredByAnimator, s == 2, "animator for source " + s);
                }

                AnimationEvent a = new AnimationEvent { functionName = "OnStep", time = 0.5f };
                AnimationEvent b = new AnimationEvent { functionName = "OnStep", time = 0.5f, intParameter = 3 };
                t.Same(a.GetHashCode(), b.GetHashCode(), "equal names and times");
                AnimationEvent ab = new AnimationEvent { functionName = "ab", time = 1 };
                t.Same(ab.GetHashCode(), 33 * (31 * 'a' + 'b') + 0x3F800000, "even length");
                AnimationEvent abc = new AnimationEvent { functionName = "abc", time = 0 };
                t.Same(abc.GetHashCode(), 33 * (31 * (31 * 'a' + 'b') + 'c'), "odd length");
                t.Raises<NullReferenceException>(() => new AnimationEvent { functionName = null }.GetHashCode(), "null function name");
            });
        }

        public static string Records()
        {
            return CaseTable.Run(t =>
            {
                AnimatorStateInfo state = new AnimatorStateInfo();
                state = With(state, "m_FullPath", Animator.StringToHash("Base.Move"));
                state = With(state, "m_ShortName", Animator.StringToHash("Move"));
                state = With(state, "m_Name", Animator.StringToHash("Base Layer.Move"));
                state = With(state, "m_Tag", Animator.StringToHash("Walking"));
                state = With(state, "m_Loop", 1);
                t.That(state.IsName("Base.Move"), "full path");
                t.That(state.IsName("Move"), "short name");
                t.That(state.IsName("Base Layer.Move"), "name");
                t.That(!state.IsName("Idle"), "another state");
                t.That(state.IsTag("Walking") && !state.IsTag("Move"), "tag");
                t.That(state.loop, "loop");
#pragma warning disable 618
                t.Same(state.nameHash, Animator.StringToHash("Base Layer.Move"), "nameHash");
#pragma warning restore 618

                int[] types = { 0, 2, 4, 6, 1 };
                string[] expected = { "--", "E-", "-X", "EX", "--" };
                for (int i = 0; i < types.Length; ++i)
                {
                    AnimatorTransitionInfo transition = With(new AnimatorTransitionInfo(), "m_TransitionType", types[i]);
                    t.Same((transition.entry ? "E" : "-") + (transition.exit ? "X" : "-"), expected[i], "type " + types[i]);
                }
                AnimatorTransitionInfo named = With(new AnimatorTransitionInfo(), "m_Name", Animator.StringToHash("Idle -> Move"));
                named = With(named, "m_FullPath", Animator.StringToHash("Base.Idle -> Base.Move"));
                named = With(named, "m_UserName", Animator.StringToHash("go"));
                t.That(named.IsName("Idle -> Move") && named.IsName("Base.Idle -> Base.Move") && !named.IsName("go"), "transition names");
                t.That(named.IsUserName("go") && !named.IsUserName("Idle -> Move"), "user name");
            });
        }

        static string Raised(Action call)
        {
            try
            {
                call();
                return "none";
            }
            catch (Exception e)
            {
                return e.GetType().FullName;
            }
        }

        // Every instance call on the animator, each answering the exception it raised.
        public static string EveryCall(Animator animator)
        {
            return string.Join(" ", new[]
            {
                Raised(() => animator.Play(Animator.StringToHash("Move"), 1, 0.5f)),
                Raised(() => animator.Play("Move")),
                Raised(() => animator.SetTrigger("Go")),
                Raised(() => animator.ResetTrigger("Go")),
                Raised(() => { object c = animator.runtimeAnimatorController; }),
            });
        }

        public static void PlayOnLayer(Animator animator) { animator.Play(Animator.StringToHash("Move"), 1, 0.5f); }
        public static void PlayByName(Animator animator, string state) { animator.Play(state); }
        public static void SetTrigger(Animator animator, string name) { animator.SetTrigger(name); }
        public static void ResetTrigger(Animator animator, string name) { animator.ResetTrigger(name); }
        public static RuntimeAnimatorController Controller(Animator animator) { return animator.runtimeAnimatorController; }
    }
}
