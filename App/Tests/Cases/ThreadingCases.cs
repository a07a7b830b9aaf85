using System;
using System.Collections.Generic;
using System.Threading;
using KyvexApp;
using KyvexEngine;

namespace KyvexAppTests
{
    // ThreadRunner and MainThreadDispatcher: order across threads, delays in
    // game time, immediate before delayed, failures of actions and of worker
    // threads logged (the process goes on), one runner a scene.
    public static class ThreadingCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                ThreadRunner runner = ThreadRunner.Instance;
                report.That(runner != null, "a runner while playing");
                WorkerOrder(report, runner);
                Delays(report, runner);
                Failures(report, runner);
                SecondRunner(report, runner);
                Dispatcher(report);
            });
        }

        static void WorkerOrder(Report report, ThreadRunner runner)
        {
            int main = Thread.CurrentThread.ManagedThreadId;
            var ran = new List<string>();
            var queued = new ManualResetEvent(false);
            runner.RunAsync(() =>
            {
                foreach (string name in new[] { "A", "B", "C" })
                {
                    string shown = name;
                    runner.QueueOnMainThread(() =>
                        ran.Add(shown + (Thread.CurrentThread.ManagedThreadId == main ? "" : "?")));
                }
                queued.Set();
            });
            report.That(queued.WaitOne(10000), "the worker ran");
            report.Same(ran.Count, 0, "nothing runs before the runner's update");
            Frames.Tick(1);
            report.Same(string.Join(",", ran), "A,B,C",
                        "a worker's actions run on the main thread, in order, in one update");
        }

        static void Delays(Report report, ThreadRunner runner)
        {
            float queuedAt = Time.time;
            float ranAt = -1, frameBefore = -1;
            runner.QueueOnMainThread(() => ranAt = Time.time, 0.25f);
            for (int frame = 0; frame < 30 && ranAt < 0; frame++)
            {
                frameBefore = Time.time;
                Frames.Tick(1);
            }
            report.That(ranAt >= queuedAt + 0.25f, "a delayed action never runs early: " + ranAt + " for " + queuedAt);
            report.That(frameBefore < queuedAt + 0.25f, "it runs in the first update that reached its time");

            var order = new List<string>();
            runner.QueueOnMainThread(() => order.Add("delayed"), 0.001f);
            runner.QueueOnMainThread(() => order.Add("immediate"));
            runner.QueueOnMainThread(() => order.Add("zero"), 0.0f);
            Frames.Tick(1);
            report.Same(string.Join(",", order), "immediate,zero,delayed",
                        "immediate actions (and delay 0) before delayed ones");
        }

        static void Failures(Report report, ThreadRunner runner)
        {
            var ran = new List<string>();
            EngineLog.Clear();
            runner.QueueOnMainThread(() => { throw new InvalidOperationException("queued boom"); });
            runner.QueueOnMainThread(() => ran.Add("after"));
            runner.QueueOnMainThread(() => { throw new InvalidOperationException("delayed boom"); }, 0.001f);
            Frames.Tick(1);
            string log = EngineLog.Text();
            report.Same(string.Join(",", ran), "after", "the action after a failed one runs");
            report.That(log.Contains(AppTexts.LogActionFailed) && log.Contains("queued boom"),
                        "a failed action is logged");
            report.That(log.Contains(AppTexts.LogDelayedActionFailed) && log.Contains("delayed boom"),
                        "a failed delayed action is logged");

            EngineLog.Clear();
            runner.RunAsync(() => { throw new InvalidOperationException("worker boom"); });
            report.That(Frames.Until(() => EngineLog.Text().Contains("worker boom"), 10),
                        "a worker's exception is logged");
            report.That(EngineLog.Text().Contains(AppTexts.LogWorkerFailed), "with its prefix");
            Frames.Tick(2);
            report.That(ThreadRunner.Instance == runner, "and the app goes on");
        }

        static void SecondRunner(Report report, ThreadRunner runner)
        {
            var second = new GameObject("SecondRunner");
            second.AddComponent<ThreadRunner>();
            Frames.Tick(1);
            report.That(second == null, "a second runner destroys its own game object");
            report.That(ThreadRunner.Instance == runner, "the first stays the instance");
        }

        static void Dispatcher(Report report)
        {
            MainThreadDispatcher dispatcher = MainThreadDispatcher.Instance;
            report.That(dispatcher == MainThreadDispatcher.Instance, "one dispatcher");
            var ran = new List<string>();
            var queued = new ManualResetEvent(false);
            new Thread(() =>
            {
                dispatcher.Enqueue(() => ran.Add("A"));
                dispatcher.Enqueue(() => { throw new InvalidOperationException("dispatcher boom"); });
                dispatcher.Enqueue(() => ran.Add("B"));
                queued.Set();
            }).Start();
            report.That(queued.WaitOne(10000), "queued from another thread");
            EngineLog.Clear();
            Frames.Tick(1);
            report.Same(string.Join(",", ran), "A", "a failing action ends the update");
            report.That(EngineLog.Text().Contains("dispatcher boom"), "and the engine logs it");
            dispatcher.Enqueue(() => ran.Add("C"));
            Frames.Tick(1);
            report.Same(string.Join(",", ran), "A,B,C", "the rest run next update, before newer actions");
        }
    }
}
