using System.Collections.Generic;
using System.Reflection;

namespace KyvexEngine
{
    // The calls of one event: stored calls (built from content) run before
    // runtime calls, each group in order of addition. A pass walks a copy
    // that is rebuilt only when the lists changed, so listeners added or
    // removed during a pass take effect from the next invocation.
    // Main thread only.
    internal class ListenerCallList
    {
        readonly List<ListenerCallBase> m_StoredCalls = new List<ListenerCallBase>();
        readonly List<ListenerCallBase> m_RuntimeCalls = new List<ListenerCallBase>();
        readonly List<ListenerCallBase> m_ExecutingCalls = new List<ListenerCallBase>();
        bool m_NeedsUpdate = true;

        public void AddStoredCall(ListenerCallBase call)
        {
            m_StoredCalls.Add(call);
            m_NeedsUpdate = true;
        }

        public void AddRuntimeCall(ListenerCallBase call)
        {
            m_RuntimeCalls.Add(call);
            m_NeedsUpdate = true;
        }

        // Every runtime call for this method on this target; stored calls stay.
        public void RemoveRuntimeCalls(object targetObj, MethodInfo method)
        {
            var matching = new List<ListenerCallBase>();
            for (int i = 0; i < m_RuntimeCalls.Count; i++)
            {
                if (m_RuntimeCalls[i].Matches(targetObj, method))
                    matching.Add(m_RuntimeCalls[i]);
            }
            m_RuntimeCalls.RemoveAll(matching.Contains);
            m_NeedsUpdate = true;
        }

        public void ClearStoredCalls()
        {
            m_StoredCalls.Clear();
            m_NeedsUpdate = true;
        }

        public void Invoke(object[] args)
        {
            if (m_NeedsUpdate)
            {
                m_ExecutingCalls.Clear();
                m_ExecutingCalls.AddRange(m_StoredCalls);
                m_ExecutingCalls.AddRange(m_RuntimeCalls);
                m_NeedsUpdate = false;
            }
            for (int i = 0; i < m_ExecutingCalls.Count; i++)
                m_ExecutingCalls[i].Invoke(args);
        }
    }
}
