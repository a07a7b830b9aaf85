using System;
using System.Collections;
using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // A set walked by index: items are unique (by their own equality), and
    // adding, finding and removing are constant-time because a removal moves
    // the last item into the freed position. Insertion at a position and
    // enumeration are refused: walk from 0 while the index is below Count.
    // Main thread only.
    public class IndexedSet<T> : IList<T>
    {
        readonly List<T> m_List = new List<T>();
        readonly Dictionary<T, int> m_Dictionary = new Dictionary<T, int>();

        public void Add(T item)
        {
            if (m_Dictionary.ContainsKey(item))
                return;
            m_List.Add(item);
            m_Dictionary.Add(item, m_List.Count - 1);
        }

        public bool Remove(T item)
        {
            int index;
            if (!m_Dictionary.TryGetValue(item, out index))
                return false;
            RemoveAt(index);
            return true;
        }

        public void RemoveAt(int index)
        {
            T item = m_List[index];
            m_Dictionary.Remove(item);
            int last = m_List.Count - 1;
            if (index != last)
            {
                T moved = m_List[last];
                m_List[index] = moved;
                m_Dictionary[moved] = index;
            }
            m_List.RemoveAt(last);
        }

        public bool Contains(T item) { return m_Dictionary.ContainsKey(item); }

        public int IndexOf(T item)
        {
            int index;
            return m_Dictionary.TryGetValue(item, out index) ? index : -1;
        }

        // The new item must not stand elsewhere in the set.
        public T this[int index]
        {
            get { return m_List[index]; }
            set
            {
                T old = m_List[index];
                m_Dictionary.Remove(old);
                m_List[index] = value;
                m_Dictionary.Add(value, index);
            }
        }

        public int Count { get { return m_List.Count; } }
        public bool IsReadOnly { get { return false; } }

        public void Clear()
        {
            m_List.Clear();
            m_Dictionary.Clear();
        }

        public void CopyTo(T[] array, int arrayIndex) { m_List.CopyTo(array, arrayIndex); }

        // A removed item's position now holds the former last item, which is tested next.
        public void RemoveAll(Predicate<T> match)
        {
            int i = 0;
            while (i < m_List.Count)
            {
                if (match(m_List[i]))
                    Remove(m_List[i]);
                else
                    i++;
            }
        }

        // Not stable: items that compare equal end in no defined order.
        public void Sort(Comparison<T> sortLayoutFunction)
        {
            m_List.Sort(sortLayoutFunction);
            for (int i = 0; i < m_List.Count; i++)
                m_Dictionary[m_List[i]] = i;
        }

        public void Insert(int index, T item) { throw new NotSupportedException(UITexts.InsertIntoSet); }

        public IEnumerator<T> GetEnumerator() { throw new NotImplementedException(); }

        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }
    }
}
