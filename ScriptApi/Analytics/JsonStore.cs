using System;
using System.Collections.Generic;
using System.Globalization;

namespace KyvexEngine.Analytics
{
    // A small key-value store over one JSON object. A persisted store lives
    // in a file of the analytics service's folder, written through the cloud
    // adapter (which replaces the file only once the new text is complete) at
    // every saving change; other stores wrap a map in memory. Values are what
    // AnalyticsJson reads (after a reload every whole number is a 64-bit
    // integer) and what the client puts in, which keep their type until the
    // store is read again.
    //
    // Getters never raise: a missing key, a value of another type, or a
    // whole number outside the asked type's range gives the default.
    //
    // Threading: main thread only.
    public sealed class JsonStore
    {
        readonly ICloudServiceAdapter m_Cloud;
        readonly string m_FileName;
        JsonMap m_Map = new JsonMap();

        // A persisted store, loaded from its file (empty when the file is
        // missing or holds no JSON object).
        public JsonStore(ICloudServiceAdapter cloud, string fileName)
        {
            m_Cloud = cloud;
            m_FileName = fileName;
            Load();
        }

        // A store of a text; empty when the text holds no JSON object.
        public JsonStore(string json)
        {
            Parse(json);
        }

        // A store over the map itself (not copied), never persisted.
        public JsonStore(JsonMap map)
        {
            m_Map = map ?? new JsonMap();
        }

        public JsonMap Map { get { return m_Map; } }

        public bool Load()
        {
            return m_Cloud != null && Parse(m_Cloud.RestoreFile(m_FileName));
        }

        // False (the store unchanged) when the text is no JSON object; the
        // JSON null empties the store and gives false.
        public bool Parse(string text)
        {
            object value;
            if (!AnalyticsJson.TryRead(text, out value))
                return false;
            if (value == null)
            {
                m_Map = new JsonMap();
                return false;
            }
            var map = value as JsonMap;
            if (map == null)
                return false;
            m_Map = map;
            return true;
        }

        public void Save()
        {
            if (m_Cloud != null)
                m_Cloud.SaveFile(m_FileName, AnalyticsJson.Write(m_Map));
        }

        // With save, a value whose text equals the stored one's (the same
        // number as an int or a long, say) changes nothing and writes nothing.
        public void Set(string key, object value, bool save)
        {
            if (save)
            {
                object stored;
                if (m_Map.TryGetValue(key, out stored) && SameText(stored, value))
                    return;
            }
            m_Map[key] = value;
            if (save)
                Save();
        }

        // With save, the leading entries whose key holds an equal value (same
        // type and value; a stored null is never equal) are passed over, the
        // rest written, and the store saved once when anything was written.
        public void SetMany(IEnumerable<KeyValuePair<string, object>> entries, bool save)
        {
            bool differs = !save;
            foreach (KeyValuePair<string, object> entry in entries)
            {
                if (!differs)
                {
                    object stored;
                    if (m_Map.TryGetValue(entry.Key, out stored) && SameValue(stored, entry.Value))
                        continue;
                    differs = true;
                }
                m_Map[entry.Key] = entry.Value;
            }
            if (save && differs)
                Save();
        }

        // The value when it is exactly a T (value types) or a T or null
        // (texts, maps, lists); otherwise the default.
        public T GetValue<T>(string key, T defaultValue)
        {
            object stored;
            if (!m_Map.TryGetValue(key, out stored))
                return defaultValue;
            if (stored == null)
                return typeof(T).IsValueType ? defaultValue : default(T);
            return IsOfType<T>(stored) ? (T)stored : defaultValue;
        }

        public bool GetBool(string key, bool defaultValue) { return GetValue(key, defaultValue); }
        public long GetLong(string key, long defaultValue) { return GetValue(key, defaultValue); }
        public string GetString(string key, string defaultValue) { return GetValue(key, defaultValue); }

        // A stored int, or a stored long inside the int range; otherwise the default.
        public int GetInt(string key, int defaultValue)
        {
            int value;
            return TryGetInt(key, out value) ? value : defaultValue;
        }

        public bool TryGetInt(string key, out int value)
        {
            object stored;
            value = 0;
            if (!m_Map.TryGetValue(key, out stored) || stored == null)
                return false;
            if (stored is int)
                value = (int)stored;
            else if (stored is long && (long)stored >= int.MinValue && (long)stored <= int.MaxValue)
                value = (int)(long)stored;
            else
                return false;
            return true;
        }

        // A copy of a stored list whose every element is a T; otherwise the default.
        public List<T> GetList<T>(string key, List<T> defaultValue)
        {
            var stored = GetValue<List<object>>(key, null);
            if (stored == null)
                return defaultValue;
            var list = new List<T>(stored.Count);
            foreach (object element in stored)
            {
                if (element == null ? typeof(T).IsValueType : !IsOfType<T>(element))
                    return defaultValue;
                list.Add((T)element);
            }
            return list;
        }

        public T[] GetArray<T>(string key, T[] defaultValue)
        {
            List<T> list = GetList<T>(key, null);
            return list == null ? defaultValue : list.ToArray();
        }

        // A stored list of ints, or of longs all inside the int range;
        // otherwise the default.
        public int[] GetIntArray(string key, int[] defaultValue)
        {
            int[] ints = GetArray<int>(key, null);
            if (ints != null)
                return ints;
            long[] longs = GetArray<long>(key, null);
            if (longs == null)
                return defaultValue;
            ints = new int[longs.Length];
            for (int i = 0; i < longs.Length; ++i)
            {
                if (longs[i] < int.MinValue || longs[i] > int.MaxValue)
                    return defaultValue;
                ints[i] = (int)longs[i];
            }
            return ints;
        }

        // A stored map as a store of its own over the same map; null otherwise.
        public JsonStore GetObject(string key)
        {
            var map = GetValue<JsonMap>(key, null);
            return map == null ? null : new JsonStore(map);
        }

        static bool IsOfType<T>(object value)
        {
            return typeof(T).IsValueType ? value.GetType() == typeof(T) : value is T;
        }

        static bool SameValue(object stored, object value)
        {
            return stored != null && value != null && stored.GetType() == value.GetType() && stored.Equals(value);
        }

        // Compared ordinally: texts that differ in any character are different.
        static bool SameText(object stored, object value)
        {
            if (stored == null || value == null)
                return stored == value;
            return string.Equals(TextOf(stored), TextOf(value), StringComparison.Ordinal);
        }

        // A plain value's invariant text; a map's or list's JSON.
        static string TextOf(object value)
        {
            return value is IConvertible ? Convert.ToString(value, CultureInfo.InvariantCulture) : AnalyticsJson.Write(value);
        }
    }
}
