using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.Serialization;
using System.Text;
using KyvexEngine;

namespace KyvexEngineTests
{
    // The script-side parts of downloads, bundles, the application's log
    // handlers and the device facts.
    public static class DownloadCases
    {
        const BindingFlags kStatic = BindingFlags.Static | BindingFlags.NonPublic | BindingFlags.Public;

        static Dictionary<string, string> Parse(string text)
        {
            try
            {
                return (Dictionary<string, string>)typeof(WWW).GetMethod("ParseHTTPHeaderString", kStatic).Invoke(null, new object[] { text });
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static string Entries(Dictionary<string, string> headers)
        {
            var lines = new List<string>();
            foreach (KeyValuePair<string, string> pair in headers)
                lines.Add(pair.Key + "=" + pair.Value);
            lines.Sort(StringComparer.Ordinal);
            return string.Join("|", lines.ToArray());
        }

        static void Headers(CaseTable t)
        {
            t.Same(Entries(Parse("HTTP/1.1 200 OK\nContent-Type: text/plain; charset=\"iso-8859-1\"\n")),
                   "CONTENT-TYPE=text/plain; charset=\"iso-8859-1\"|STATUS=HTTP/1.1 200 OK", "status line and content type");
            t.Same(Entries(Parse("Status: HTTP/1.1 404 Not Found\nno separator here\nX-a: 1\nx-A: 2\nKey:tight\n")),
                   "STATUS=HTTP/1.1 404 Not Found|X-A=2", "host status line, skipped lines, the later value wins");
            t.Same(Entries(Parse("")), "", "empty text");
            t.Raises<ArgumentException>(() => Parse(null), "null header text");
        }

        static void UnEscape(CaseTable t)
        {
            t.Same(WWW.UnEscapeURL("a+b%41%4"), "a bA%4", "space, escape, short escape");
            t.Same(WWW.UnEscapeURL("%zz"), "?", "no hex digits");
            t.Same(WWW.UnEscapeURL("%4g"), "?", "one hex digit");
            t.Same(WWW.UnEscapeURL("%e2%82%ac"), "\u20ac", "UTF-8 by default");
            t.Same(WWW.UnEscapeURL("%e9", Encoding.GetEncoding("iso-8859-1")), "\u00e9", "an encoding by name");
            t.Same(WWW.UnEscapeURL("\u00e9+%41"), "\u00e9 A", "characters outside ASCII are kept");
            t.Same(WWW.UnEscapeURL("\u00e9+", Encoding.GetEncoding("iso-8859-1")), "\u00e9 ", "kept in another encoding too");
            string plain = "abc";
            t.That(object.ReferenceEquals(WWW.UnEscapeURL(plain), plain), "plain text is the same instance");
            t.Same(WWW.UnEscapeURL(null), null, "null");
            t.Raises<NullReferenceException>(() => WWW.UnEscapeURL("a+b", null), "null encoding");
            t.Same(WWW.DefaultEncoding.CodePage, 20127, "ASCII by default");
        }

        static void BundleChecks(CaseTable t)
        {
            // No native bundle: any call that reached the engine would raise its own exception.
            var bundle = (AssetBundle)FormatterServices.GetUninitializedObject(typeof(AssetBundle));
            t.Raises<NullReferenceException>(() => bundle.LoadAsset(null, null), "null name first", "The input asset name cannot be null.");
            t.Raises<ArgumentException>(() => bundle.LoadAsset("", null), "empty name before the type", "The input asset name cannot be empty.");
            t.Raises<NullReferenceException>(() => bundle.LoadAsset("a", null), "null type", "The input type cannot be null.");
            var request = new AssetBundleRequest();
            t.Raises<NullReferenceException>(() => { var unused = request.loadedAsset; }, "request without a bundle");
            t.Raises<NullReferenceException>(() => { var unused = request.loadedAssetWithSubAssets; }, "request without a bundle, sub-assets");
        }

        static void LogHandlers(CaseTable t)
        {
            var order = new List<string>();
            Application.LogCallback main = (m, s, k) => order.Add("main1 " + m);
            main += (m, s, k) => order.Add("main2 " + m);
            Application.LogCallback any = (m, s, k) => order.Add("any " + k);
            FieldInfo mainSlot = typeof(Application).GetField("s_LogCallbackHandler", kStatic);
            FieldInfo anySlot = typeof(Application).GetField("s_LogCallbackHandlerThreaded", kStatic);
            MethodInfo call = typeof(Application).GetMethod("CallLogCallback", kStatic);
            mainSlot.SetValue(null, main);
            anySlot.SetValue(null, any);
            try
            {
                call.Invoke(null, new object[] { "on main", "", LogType.Warning, true });
                call.Invoke(null, new object[] { "elsewhere", "", LogType.Error, false });
            }
            finally
            {
                mainSlot.SetValue(null, null);
                anySlot.SetValue(null, null);
            }
            t.Same(string.Join(",", order.ToArray()), "main1 on main,main2 on main,any Warning,any Error", "handler order and threads");
            call.Invoke(null, new object[] { "nobody listens", "", LogType.Log, true });
        }

        static void Facts(CaseTable t)
        {
            t.Same((int)Application.platform, 8, "platform");
            t.That(!Application.isWebPlayer, "not a web player");
            t.Same(Application.kyvexVersion, "5.2.1f1", "engine version");
            t.Same(SystemInfo.systemMemorySize, SystemInfo.systemMemorySize, "memory size kept");
            t.That(SystemInfo.operatingSystem.Contains(" "), "system name and version");
            t.That(!string.IsNullOrEmpty(SystemInfo.processorType), "processor type");
            t.Same(SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)21) && !SystemInfo.supportsRenderTextures, false, "format 21 answers");
            t.Raises<ArgumentException>(() => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)22), "format 22",
                                        "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
            t.Raises<ArgumentException>(() => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)(-1)), "format -1",
                                        "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Headers(t);
                UnEscape(t);
                BundleChecks(t);
                LogHandlers(t);
                Facts(t);
            });
        }
    }
}
