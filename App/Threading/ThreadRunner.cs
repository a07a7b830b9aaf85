using System;
using System.Collections.Generic;
using System.Threading;
using KyvexEngine;

namespace KyvexApp
{
    // Starts worker threads and hands work back to the main thread: actions
    // queued from any thread run in the runner's next Update (in queue order,
    // all immediate actions before any delayed one); a delayed action runs in
    // the first Update whose Time.time has reached its due time. An action
    // that throws is logged at error level and the next one runs; so is an
    // action of a worker thread, whose thread then ends (the process goes on).
    //
    // Instance, and so the first use, must come from the main thread (it may
    // make the runner's game object); later calls from workers reach that
    // instance. Workers never touch engine objects. The runner lives with its
    // scene; the next scene makes a new one on first use.
    public class ThreadRunner : MonoBehaviour
    {
        // One queued action and its due time, in Time.time seconds.
        struct DelayedAction
        {
            public float DueTime;
            public Action Action;
        }

        static ThreadRunner s_Instance;
        bool m_Alive;  // from Awake to OnDestroy; read by workers in place of the engine's test

        readonly List<Action> actions = new List<Action>();
        readonly List<DelayedAction> delayed = new List<DelayedAction>();
        readonly List<Action> currentActions = new List<Action>();
        readonly List<DelayedAction> currentDelayed = new List<DelayedAction>();

        public static ThreadRunner Instance
        {
            get
            {
                ThreadRunner runner = s_Instance;
                if ((runner == null || !runner.m_Alive) && Application.isPlaying)
                {
                    GameObject holder = GameObject.Find(AppTexts.ThreadRunnerObjectName) ??
                                        new GameObject(AppTexts.ThreadRunnerObjectName);
                    runner = holder.GetComponent<ThreadRunner>() ?? holder.AddComponent<ThreadRunner>();
                    s_Instance = runner;
                }
                return s_Instance;
            }
        }

        void Awake()
        {
            if (s_Instance != null && s_Instance != this && s_Instance.m_Alive)
            {
                Destroy(gameObject);
                return;
            }
            s_Instance = this;
            m_Alive = true;
        }

        void OnDestroy()
        {
            m_Alive = false;
        }

        // One new thread per call, at normal priority; it does not keep the
        // process alive at exit.
        public void RunAsync(Action action)
        {
            var thread = new Thread(RunWorker)
            {
                Priority = System.Threading.ThreadPriority.Normal,
                IsBackground = true
            };
            thread.Start(action);
        }

        static void RunWorker(object action)
        {
            try
            {
                ((Action)action)();
            }
            catch (Exception e)
            {
                Debug.LogError(AppTexts.LogWorkerFailed + e);
            }
        }

        public void QueueOnMainThread(Action action)
        {
            lock (actions)
                actions.Add(action);
        }

        public void QueueOnMainThread(Action action, float delaySeconds)
        {
            if (delaySeconds == 0.0f)
            {
                QueueOnMainThread(action);
                return;
            }
            lock (delayed)
                delayed.Add(new DelayedAction { DueTime = Time.time + delaySeconds, Action = action });
        }

        void Update()
        {
            lock (actions)
            {
                currentActions.AddRange(actions);
                actions.Clear();
            }
            foreach (Action action in currentActions)
                Run(action, AppTexts.LogActionFailed);
            currentActions.Clear();

            lock (delayed)
                currentDelayed.AddRange(delayed);
            float now = Time.time;
            foreach (DelayedAction entry in currentDelayed)
            {
                if (entry.DueTime > now)
                    continue;
                lock (delayed)
                    delayed.Remove(entry);
                Run(entry.Action, AppTexts.LogDelayedActionFailed);
            }
            currentDelayed.Clear();
        }

        static void Run(Action action, string failurePrefix)
        {
            try
            {
                action();
            }
            catch (Exception e)
            {
                Debug.LogError(failurePrefix + e);
            }
        }
    }
}
