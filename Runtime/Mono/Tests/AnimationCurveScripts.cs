using System;
using System.Reflection;
using KyvexEngine;
using KyvexEngineTests;

namespace KyvexTests
{
    // The float curve as scripts use it: keys in time order, evaluation,
    // the index and null-pointer errors, and freeing the native curve.
    public static class AnimationCurveCases
    {
        static readonly MethodInfo s_Cleanup = typeof(AnimationCurve).GetMethod("Cleanup", BindingFlags.NonPublic | BindingFlags.Instance);
        static readonly FieldInfo s_Handle = typeof(AnimationCurve).GetField("handle", BindingFlags.NonPublic | BindingFlags.Instance);

        static string Times(Keyframe[] keys)
        {
            string[] times = new string[keys.Length];
            for (int i = 0; i < keys.Length; ++i)
                times[i] = keys[i].time.ToString(System.Globalization.CultureInfo.InvariantCulture);
            return string.Join(",", times);
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Keys(t);
                Evaluation(t);
                IndexAndPointerErrors(t);
                Cleanup(t);
                NaNTimes(t);
            });
        }

        static void Keys(CaseTable t)
        {
            Keyframe key = new Keyframe(1, 2);
            t.Same(key.time + "," + key.value + "," + key.inSlope + "," + key.outSlope, "1,2,0,0", "Keyframe(1, 2)");
            AnimationCurve curve = new AnimationCurve(new Keyframe(2, 20), new Keyframe(0, 0), new Keyframe(1, 10));
            t.Same(Times(curve.keys), "0,1,2", "keys of 2, 0, 1");
            t.Same(curve.length, 3, "length");
            t.Same(curve[0].value, 0.0f, "key 0");
            t.Same(curve[2].value, 20.0f, "key 2");
            Keyframe[] none = new AnimationCurve().keys;
            t.That(none != null && none.Length == 0, "an empty curve's keys are an empty array");
        }

        static void Evaluation(CaseTable t)
        {
            AnimationCurve empty = new AnimationCurve();
            AnimationCurve single = new AnimationCurve(new Keyframe(3, 5));
            AnimationCurve ramp = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1));
            float[] times = { -100, 0, 3, 100 };
            foreach (float time in times)
            {
                t.Same(empty.Evaluate(time), 0.0f, "empty at " + time);
                t.Same(single.Evaluate(time), 5.0f, "one key at " + time);
            }
            t.Same(ramp.Evaluate(2), 1.0f, "ramp after the last key");
            t.Same(ramp.Evaluate(-1), 0.0f, "ramp before the first key");
            t.Near(ramp.Evaluate(0.5f), 0.5f, 1e-6f, "ramp half way (flat slopes)");
        }

        static void IndexAndPointerErrors(CaseTable t)
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(0, 1), new Keyframe(1, 2));
            t.Raises<IndexOutOfRangeException>(() => { Keyframe k = curve[curve.length]; }, "index length", "GetKey");
            t.Raises<IndexOutOfRangeException>(() => { Keyframe k = curve[-1]; }, "index -1", "GetKey");

            AnimationCurve cleared = new AnimationCurve(new Keyframe(0, 1));
            s_Cleanup.Invoke(cleared, null);
            t.Same((IntPtr)s_Handle.GetValue(cleared), IntPtr.Zero, "Cleanup clears the pointer");
            t.Raises<IndexOutOfRangeException>(() => { Keyframe k = cleared[-1]; }, "index -1 before the pointer check", "GetKey");
            t.Raises<NullReferenceException>(() => { Keyframe k = cleared[0]; }, "index 0 of no curve", "GetRef");
            t.Raises<NullReferenceException>(() => cleared.Evaluate(0), "Evaluate of no curve", "GetRef");
            t.Raises<NullReferenceException>(() => { int n = cleared.length; }, "length of no curve", "GetRef");
            t.Raises<NullReferenceException>(() => { Keyframe[] k = cleared.keys; }, "keys of no curve", "GetRef");
        }

        // A second Cleanup, and the finaliser (on its own thread) after an
        // explicit one, free nothing twice.
        static void Cleanup(CaseTable t)
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(0, 1));
            s_Cleanup.Invoke(curve, null);
            s_Cleanup.Invoke(curve, null);
            t.Same((IntPtr)s_Handle.GetValue(curve), IntPtr.Zero, "a second Cleanup");
            curve = null;
            for (int i = 0; i < 200; ++i)
            {
                AnimationCurve dropped = new AnimationCurve(new Keyframe(i, i), new Keyframe(i + 1, i));
                if (i % 2 == 0)
                    s_Cleanup.Invoke(dropped, null);
            }
            GC.Collect();
            GC.WaitForPendingFinalizers();
            t.Same(new AnimationCurve(new Keyframe(0, 7)).Evaluate(1), 7.0f, "curves after the finalisers ran");
        }

        // NaN times sort after every number wherever they start.
        static void NaNTimes(CaseTable t)
        {
            float nan = float.NaN;
            float[][] cases =
            {
                new float[] { nan, 2, 0, 1 },
                new float[] { 2, nan, 0, nan, 1 },
                new float[] { 2, 0, 1, nan },
                new float[] { nan, nan, nan },
            };
            foreach (float[] times in cases)
            {
                Keyframe[] keys = new Keyframe[times.Length];
                for (int i = 0; i < times.Length; ++i)
                    keys[i] = new Keyframe(times[i], i);
                Keyframe[] sorted = new AnimationCurve(keys).keys;
                string expected = "";
                int numbers = 0;
                foreach (float time in times)
                    numbers += float.IsNaN(time) ? 0 : 1;
                for (int i = 0; i < times.Length; ++i)
                    expected += (i > 0 ? "," : "") + (i < numbers ? i.ToString() : "NaN");
                t.Same(Times(sorted), expected, "times " + string.Join(" ", Array.ConvertAll(times, x => x.ToString())));
            }
        }
    }
}
