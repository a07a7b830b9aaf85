using System;
using System.Collections.Generic;
using KyvexEngine;

namespace KyvexApp
{
    // A first-in-first-out queue of actions for the main thread: Enqueue from
    // any thread once the instance exists; each Update runs what was queued,
    // oldest first. An action that throws ends that Update (the engine logs
    // it); the actions after it run in the next Update, before newer ones.
    public class MainThreadDispatcher : MonoBehaviour
    {
        static MainThreadDispatcher s_Instance;

        readonly object m_Lock = new object();
        readonly List<Action> m_Pending = new List<Action>();  // filled from any thread
        readonly List<Action> m_Run = new List<Action>();      // main thread only

        // Main thread: the live instance, else the first in the scene, else a
        // new one on a game object that survives scene loads.
        public static MainThreadDispatcher Instance
        {
            get
            {
                if (s_Instance == null)
                    s_Instance = FindObjectOfType<MainThreadDispatcher>();
                if (s_Instance == null)
                {
                    var holder = new GameObject(AppTexts.DispatcherObjectName);
                    DontDestroyOnLoad(holder);
                    s_Instance = holder.AddComponent<MainThreadDispatcher>();
                }
                return s_Instance;
            }
        }

        public void Enqueue(Action action)
        {
            lock (m_Lock)
                m_Pending.Add(action);
        }

        void Update()
        {
            lock (m_Lock)
            {
                m_Run.AddRange(m_Pending);
                m_Pending.Clear();
            }
            while (m_Run.Count > 0)
            {
                Action action = m_Run[0];
                m_Run.RemoveAt(0);
                action();
            }
        }
    }
}
