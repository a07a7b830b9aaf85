using System;
using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUITests
{
    // The behaviour that runs the tables' tweens.
    public class TweenHost : MonoBehaviour
    {
    }

    // Colour and float tweens, and the runner that drives them frame by
    // frame in scaled or unscaled time (the case data runs at half speed:
    // 0.01 s scaled, 0.02 s unscaled a frame).
    public static class TweenCases
    {
        static string C(Color c) { return c.r + "," + c.g + "," + c.b + "," + c.a; }

        static Color ColorAt(Color start, Color target, ColorTweenMode mode, float fraction)
        {
            Color got = new Color(-1, -1, -1, -1);
            ColorTween tween = new ColorTween { startColor = start, targetColor = target, tweenMode = mode };
            tween.AddOnChangedCallback(c => got = c);
            tween.TweenValue(fraction);
            return got;
        }

        // A float tween from 0 to 1 whose values go into the list.
        static FloatTween Recorded(List<float> values, float duration, bool unscaled, float start = 0, float target = 1)
        {
            FloatTween tween = new FloatTween { startValue = start, targetValue = target, duration = duration, ignoreTimeScale = unscaled };
            tween.AddOnChangedCallback(values.Add);
            return tween;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Frames.Tick(3);
                t.Same(C(ColorAt(new Color(1, 0, 0, 0), new Color(0, 1, 0, 1), ColorTweenMode.Alpha, 0.5f)), "1,0,0,0.5",
                       "Alpha mode at 0.5 keeps the start's red, green and blue");
                t.Same(C(ColorAt(new Color(0, 0, 0, 0.2f), new Color(1, 1, 1, 1), ColorTweenMode.RGB, 0.5f)), "0.5,0.5,0.5,0.2",
                       "RGB mode at 0.5 keeps the start's alpha");
                t.Same(C(ColorAt(new Color(0, 0, 0, 0), new Color(0.25f, 0.5f, 1, 1), ColorTweenMode.All, 1.7f)), "0.25,0.5,1,1",
                       "1.7 applies the target");
                ColorTween silent = new ColorTween { targetColor = Color.red };
                t.That(!silent.ValidTarget(), "a colour tween without a listener has no valid target");
                silent.TweenValue(0.5f);
                List<float> floats = new List<float>();
                Recorded(floats, 1, false, 2, 6).TweenValue(0.25f);
                Recorded(floats, 1, false, 2, 6).TweenValue(-1);
                t.Same(string.Join(" ", floats.ConvertAll(v => v.ToString()).ToArray()), "3 2", "a float tween at 0.25, and below 0 clamped");

                // A runner without a host warns and applies nothing.
                EngineLog.Clear();
                floats.Clear();
                new TweenRunner<FloatTween>().StartTween(Recorded(floats, 0, false));
                t.Same(floats.Count, 0, "a runner without Init applies nothing");
                t.That(EngineLog.Text().Contains("tween"), "and warns: " + EngineLog.Text());

                TweenHost host = new GameObject("Tweens").AddComponent<TweenHost>();
                TweenRunner<FloatTween> runner = new TweenRunner<FloatTween>();
                runner.Init(host);

                // Duration 0: the target in the call that starts it.
                runner.StartTween(Recorded(floats, 0, false));
                t.Same(string.Join(" ", floats.ConvertAll(v => v.ToString()).ToArray()), "1", "duration 0 applies the target at once");

                // An inactive host: the target at once, and no coroutine.
                floats.Clear();
                host.gameObject.SetActive(false);
                runner.StartTween(Recorded(floats, 1, false));
                host.gameObject.SetActive(true);
                Frames.Tick(3);
                t.Same(string.Join(" ", floats.ConvertAll(v => v.ToString()).ToArray()), "1", "an inactive host applies the target at once");

                // The first value is one frame's progress, in scaled or unscaled time.
                floats.Clear();
                runner.StartTween(Recorded(floats, 0.1f, false));
                t.Near(floats[0], 0.1f, 1e-4f, "the first value: one scaled frame (0.01 s of 0.1 s)");
                Frames.Tick(4);
                t.Near(floats[floats.Count - 1], 0.5f, 1e-4f, "four frames later: half way");
                Frames.Tick(10);
                t.Same(floats[floats.Count - 1], 1.0f, "the last value is the target");
                int finished = floats.Count;
                Frames.Tick(2);
                t.Same(floats.Count, finished, "and the tween has ended");
                floats.Clear();
                runner.StartTween(Recorded(floats, 0.1f, true));
                t.Near(floats[0], 0.2f, 1e-4f, "unscaled: the first value is 0.02 s of 0.1 s");

                // A second tween stops the first where it is.
                List<float> first = new List<float>();
                List<float> second = new List<float>();
                runner.StartTween(Recorded(first, 1, true));
                Frames.Tick(2);
                runner.StartTween(Recorded(second, 1, true, 10, 20));
                int firstCount = first.Count;
                Frames.Tick(3);
                t.Same(first.Count, firstCount, "the first tween stopped");
                t.Near(first[first.Count - 1], 0.06f, 1e-4f, "where it was");
                t.Near(second[0], 10.2f, 1e-3f, "the second starts from its own start value");
                t.Same(second.Count, 4, "and runs on");
                KyvexEngine.Object.Destroy(host.gameObject);
            });
        }
    }
}
