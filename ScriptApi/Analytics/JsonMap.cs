using System.Collections;
using System.Collections.Generic;

namespace KyvexEngine.Analytics
{
    // A map from key text to value that keeps its keys in insertion order:
    // a new key goes last, setting an existing key keeps its place. The
    // analytics client's JSON objects, events and store are such maps, so
    // their texts come out in a fixed order. Keys are compared ordinally.
    public sealed class JsonMap : IDictionary<string, object>
    {
        readonly List<KeyValuePair<string, object>> m_Entries = new List<KeyValuePair<string, object>>();
        readonly Dictionary<string, int> m_IndexOfKey = new Dictionary<string, int>(System.StringComparer.Ordinal);

        public object this[string key]
        {
            get
            {
                object value;
                if (!TryGetValue(key, out value))
                    throw new KeyNotFoundException(key);
                return value;
            }
            set
            {
                int index;
                if (m_IndexOfKey.TryGetValue(key, out index))
                {
                    m_Entries[index] = new KeyValuePair<string, object>(key, value);
                    return;
                }
                m_IndexOfKey.Add(key, m_Entries.Count);
                m_Entries.Add(new KeyValuePair<string, object>(key, value));
            }
        }

        public int Count { get { return m_Entries.Count; } }
        public bool IsReadOnly { get { return false; } }

        public ICollection<string> Keys
        {
            get { return m_Entries.ConvertAll(entry => entry.Key); }
        }

        public ICollection<object> Values
        {
            get { return m_Entries.ConvertAll(entry => entry.Value); }
        }

        public void Add(string key, object value)
        {
            if (m_IndexOfKey.ContainsKey(key))
                throw new System.ArgumentException("the key is in the map already: " + key);
            this[key] = value;
        }

        public bool ContainsKey(string key) { return m_IndexOfKey.ContainsKey(key); }

        public bool TryGetValue(string key, out object value)
        {
            int index;
            if (m_IndexOfKey.TryGetValue(key, out index))
            {
                value = m_Entries[index].Value;
                return true;
            }
            value = null;
            return false;
        }

        public bool Remove(string key)
        {
            int index;
            if (!m_IndexOfKey.TryGetValue(key, out index))
                return false;
            m_Entries.RemoveAt(index);
            m_IndexOfKey.Remove(key);
            for (int later = index; later < m_Entries.Count; ++later)
                m_IndexOfKey[m_Entries[later].Key] = later;
            return true;
        }

        public void Clear()
        {
            m_Entries.Clear();
            m_IndexOfKey.Clear();
        }

        public void Add(KeyValuePair<string, object> item) { Add(item.Key, item.Value); }

        public bool Contains(KeyValuePair<string, object> item)
        {
            object value;
            return TryGetValue(item.Key, out value) && Equals(value, item.Value);
        }

        public void CopyTo(KeyValuePair<string, object>[] array, int arrayIndex) { m_Entries.CopyTo(array, arrayIndex); }

        public bool Remove(KeyValuePair<string, object> item) { return Contains(item) && Remove(item.Key); }

        public IEnumerator<KeyValuePair<string, object>> GetEnumerator() { return m_Entries.GetEnumerator(); }

        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }
    }
}
