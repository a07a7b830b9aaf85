using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KyvexEngine.UI
{
    // A stack of reusable instances of T with optional callbacks on get and
    // release, so per-frame code allocates only while the pool is cold. An
    // instance handed out belongs to the borrower until released; one that
    // is in the pool already is refused (logged), so two borrowers never
    // share it. Main thread only.
    public class ObjectPool<T> where T : class, new()
    {
        readonly Stack<T> m_Stack = new Stack<T>();
        readonly HashSet<T> m_Inactive = new HashSet<T>(ReferenceIdentity.Instance);
        readonly EngineAction<T> m_ActionOnGet;
        readonly EngineAction<T> m_ActionOnRelease;

        public ObjectPool(EngineAction<T> actionOnGet, EngineAction<T> actionOnRelease)
        {
            m_ActionOnGet = actionOnGet;
            m_ActionOnRelease = actionOnRelease;
        }

        // Instances this pool has made.
        public int countAll { get; private set; }
        public int countActive { get { return countAll - countInactive; } }
        public int countInactive { get { return m_Stack.Count; } }

        // The most recently released instance, or a new one.
        public T Get()
        {
            T element;
            if (m_Stack.Count == 0)
            {
                element = new T();
                countAll++;
            }
            else
            {
                element = m_Stack.Pop();
                m_Inactive.Remove(element);
            }
            if (m_ActionOnGet != null)
                m_ActionOnGet(element);
            return element;
        }

        public void Release(T element)
        {
            if (m_Inactive.Contains(element))
            {
                Debug.LogError(UITexts.DoubleRelease);
                return;
            }
            if (m_ActionOnRelease != null)
                m_ActionOnRelease(element);
            m_Stack.Push(element);
            m_Inactive.Add(element);
        }

        sealed class ReferenceIdentity : IEqualityComparer<T>
        {
            public static readonly ReferenceIdentity Instance = new ReferenceIdentity();
            public bool Equals(T a, T b) { return ReferenceEquals(a, b); }
            public int GetHashCode(T value) { return RuntimeHelpers.GetHashCode(value); }
        }
    }
}
