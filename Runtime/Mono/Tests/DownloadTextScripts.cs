using System;
using System.Collections.Generic;
using KyvexEngine;

namespace KyvexTests
{
    // Reads a download's headers and text; each answers a short text, an
    // exception as "Type 'message'".
    public static class DownloadTextCalls
    {
        static WWW www;

        public static void Start(string url) { www = new WWW(url); }
        public static string IsDone() { return www.isDone.ToString(); }

        static string Try(Func<string> read)
        {
            try { return read(); }
            catch (Exception e) { return e.GetType().Name + " '" + e.Message + "'"; }
        }

        // Before the download is done.
        public static string Early()
        {
            return Try(() => www.text) + "; " + Try(() => www.responseHeaders.Count.ToString());
        }

        // Each character of the text as its code, then the error.
        public static string Text()
        {
            return Try(() =>
            {
                var codes = new List<string>();
                foreach (char c in www.text)
                    codes.Add(((int)c).ToString("x"));
                return string.Join(" ", codes.ToArray()) + "|" + (www.error == null ? "no error" : "error");
            });
        }

        public static string Header(string name)
        {
            string value;
            return www.responseHeaders.TryGetValue(name, out value) ? value : "absent";
        }
    }
}
