using System;
using System.Collections.Generic;
using System.Globalization;
using System.Threading;
using KyvexEngine.Analytics;
using KyvexEngineTests;

namespace KyvexAnalyticsTests
{
    // The JSON wrapper: order, number types, culture, texts that are no JSON.
    public static class JsonCases
    {
        static string Read(string text)
        {
            object value;
            if (!AnalyticsJson.TryRead(text, out value))
                return "false";
            return value == null ? "null" : value.GetType().Name + " " + AnalyticsJson.Write(value);
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                CultureInfo culture = Thread.CurrentThread.CurrentCulture;
                Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
                try
                {
                    var map = new JsonMap { { "z", 1 }, { "a", new List<object> { 2.5, "x", true, null, 'c', 7m, 3.5f, ulong.MaxValue } } };
                    map["m"] = new Dictionary<string, object> { { "k", (sbyte)-1 } };
                    map["z"] = 2L;
                    t.Same(AnalyticsJson.Write(map),
                           "{\"z\":2,\"a\":[2.5,\"x\",true,null,\"c\",7.0,3.5,18446744073709551615],\"m\":{\"k\":-1}}",
                           "insertion order (a set keeps its place), invariant numbers under de-DE");
                    t.Same(AnalyticsJson.Write("a\nb\"c"), "\"a\\nb\\\"c\"", "texts are escaped onto one line");

                    var cases = new[]
                    {
                        new { text = "{\"b\":1,\"a\":2}", read = "JsonMap {\"b\":1,\"a\":2}" },
                        new { text = "[1, -9223372036854775808, 9223372036854775807]", read = "List`1 [1,-9223372036854775808,9223372036854775807]" },
                        new { text = "3", read = "Int64 3" },
                        new { text = "3.0", read = "Double 3.0" },
                        new { text = "3.5e2", read = "Double 350.0" },
                        new { text = "18446744073709551616", read = "Double 1.8446744073709552E+19" },
                        new { text = "\"2015-01-01T00:00:00Z\"", read = "String \"2015-01-01T00:00:00Z\"" },
                        new { text = "/* note */ {\"a\" : /* x */ true}", read = "JsonMap {\"a\":true}" },
                        new { text = "{\"a\":1,\"a\":2}", read = "JsonMap {\"a\":2}" },
                        new { text = "null", read = "null" },
                        new { text = "", read = "false" },
                        new { text = "   ", read = "false" },
                        new { text = "{", read = "false" },
                        new { text = "{\"a\":}", read = "false" },
                        new { text = "[1 2]", read = "false" },
                        new { text = "{\"a\" 1}", read = "false" },
                        new { text = "{} {}", read = "false" },
                        new { text = "{\"a\":1} x", read = "false" },
                        new { text = "nul", read = "false" },
                        new { text = "{'a':1}", read = "JsonMap {\"a\":1}" },
                        new { text = new string('[', 65) + new string(']', 65), read = "false" },
                        new { text = new string('[', 63) + new string(']', 63), read = "List`1 " + new string('[', 63) + new string(']', 63) },
                    };
                    foreach (var c in cases)
                        t.Same(Read(c.text), c.read, "read " + (c.text.Length > 30 ? c.text.Substring(0, 30) + "..." : c.text));
                    object whole;
                    AnalyticsJson.TryRead("[7]", out whole);
                    t.Same(((List<object>)whole)[0].GetType(), typeof(long), "whole numbers are Int64");
                }
                finally
                {
                    Thread.CurrentThread.CurrentCulture = culture;
                }
            });
        }
    }

    // The key-value store: typed getters, saving writes, parsing.
    public static class StoreCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                var store = new JsonStore("{\"long\":5,\"double\":2.5,\"text\":\"x\",\"flag\":true,\"none\":null," +
                                          "\"big\":4294967296,\"ints\":[1,2,3],\"wide\":[1,4294967296],\"mixed\":[\"a\",1]," +
                                          "\"texts\":[\"a\",null],\"inner\":{\"n\":1}}");
                t.Same(store.GetLong("long", -1), 5L, "a stored whole number is a long");
                t.Same(store.GetValue<int>("long", -1), -1, "not an int");
                t.Same(store.GetInt("long", -1), 5, "GetInt takes a long inside the range");
                t.Same(store.GetInt("big", -1), -1, "a long outside the int range counts as absent");
                t.Same(store.GetLong("double", -1), -1L, "a double is no long");
                t.Same(store.GetString("text", "d"), "x", "text");
                t.Same(store.GetString("long", "d"), "d", "a number is no text");
                t.Same(store.GetString("none", "d"), null, "a null under a text key gives null");
                t.Same(store.GetBool("none", true), true, "a null under a value key gives the default");
                t.Same(store.GetBool("missing", true), true, "a missing key gives the default");
                t.Same(string.Join(",", store.GetIntArray("ints", null)), "1,2,3", "[1, 2, 3] read as longs becomes int[]");
                t.Same(store.GetIntArray("wide", null), null, "an element outside the int range makes the array absent");
                t.Same(store.GetList<string>("mixed", null), null, "an element of another type makes the list absent");
                t.Same(store.GetList<string>("texts", null).Count, 2, "null texts are texts");
                t.Same(store.GetObject("inner").GetLong("n", 0), 1L, "an inner object");
                t.Same(store.GetObject("text"), null, "a text is no object");
                store.GetObject("inner").Set("n", 2L, false);
                t.Same(store.GetObject("inner").GetLong("n", 0), 2L, "an inner store shares its map");

                var cloud = new FakeCloud();
                var saved = new JsonStore(cloud, "s");
                t.Same(saved.Map.Count, 0, "no file: an empty store");
                saved.Set("n", 5, true);
                t.Same(cloud.Writes("s"), 1, "a new key is written");
                saved.Set("n", 5L, true);
                t.Same(cloud.Writes("s"), 1, "an equal value (5 as a long) does not rewrite");
                saved.Set("n", 6L, true);
                saved.Set("n", 7L, false);
                t.Same(cloud.Writes("s"), 2, "a different value is written; without save nothing");
                saved.Set("t", null, true);
                saved.Set("t", null, true);
                t.Same(cloud.Writes("s"), 3, "null then null: written once");

                var entries = new JsonMap { { "n", 7L }, { "u", "new" } };
                saved.SetMany(entries, true);
                t.Same(cloud.Writes("s"), 4, "SetMany where only the second differs writes once");
                saved.SetMany(entries, true);
                t.Same(cloud.Writes("s"), 4, "SetMany of equal values writes nothing");
                saved.SetMany(new JsonMap { { "n", 7 } }, true);
                t.Same(cloud.Writes("s"), 5, "an int is not equal to a stored long for SetMany");
                saved.SetMany(new JsonMap { { "t", null } }, true);
                t.Same(cloud.Writes("s"), 6, "a stored null counts as different");
                saved.SetMany(new JsonMap(), true);
                t.Same(cloud.Writes("s"), 6, "no entries: nothing");
                t.Same(cloud.Files["s"], "{\"n\":7,\"t\":null,\"u\":\"new\"}", "the file in key order");

                var reloaded = new JsonStore(cloud, "s");
                t.Same(reloaded.GetValue<int>("n", -1), -1, "after a reload the int is a long");
                t.Same(reloaded.GetLong("n", -1), 7L, "its value");

                var cases = new[]
                {
                    new { text = "[1]", parsed = false, keys = 3 },
                    new { text = "{\"a\":", parsed = false, keys = 3 },
                    new { text = "null", parsed = false, keys = 0 },
                    new { text = "{\"a\":1}", parsed = true, keys = 1 },
                };
                foreach (var c in cases)
                {
                    var parsing = new JsonStore(cloud, "s");
                    t.Same(parsing.Parse(c.text), c.parsed, "Parse " + c.text);
                    t.Same(parsing.Map.Count, c.keys, "the store after Parse " + c.text);
                }
                cloud.Files["s"] = "{\"n\":";
                t.Same(new JsonStore(cloud, "s").Map.Count, 0, "a file that does not parse gives an empty store");
            });
        }
    }
}

namespace KyvexAnalyticsTests
{
    // A persisted store over the real analytics service: its file in the
    // service's folder, replaced whole (no temporary file left), read back.
    public static class PersistedStoreCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                var adapter = new CloudServiceAdapter();
                t.Same(adapter.Initialize("store-check"), true, "Initialize");
                string folder = Probe.PersistentPath() + "/Kyvex/store-check/Analytics/";
                var store = new JsonStore(adapter, "state.json");
                store.SetMany(new JsonMap { { "session_id", 7L }, { "user_id", "u" } }, true);
                store.Set("session_id", 8L, true);
                t.Same(System.IO.File.ReadAllText(folder + "state.json"), "{\"session_id\":8,\"user_id\":\"u\"}", "the file");
                t.Same(System.IO.Directory.GetFiles(folder).Length, 1, "and no other file beside it");
                var reloaded = new JsonStore(adapter, "state.json");
                t.Same(reloaded.GetLong("session_id", 0) + " " + reloaded.GetString("user_id", null), "8 u", "read back");
                System.IO.File.WriteAllText(folder + "state.json", "{\"session_id\":");
                t.Same(new JsonStore(adapter, "state.json").Map.Count, 0, "a cut file gives an empty store");
            });
        }
    }
}
