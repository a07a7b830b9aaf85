using System.Runtime.InteropServices;

namespace KyvexWebView
{
    // The kit's C entry points, exported by the player that links the kit
    // (see Kits/WebView/ScriptEntryPoints.h). Any thread.
    static class WebViewNative
    {
        const string Library = "__Internal";

        [DllImport(Library)]
        internal static extern void KyvexWebViewLoad(string objectPath, string url);

        [DllImport(Library)]
        internal static extern void KyvexWebViewEvaluate(string objectPath, string script);

        [DllImport(Library)]
        internal static extern void KyvexWebViewPostPageMessage(string objectPath, string rawMessage);

        [DllImport(Library)]
        internal static extern void KyvexWebViewRequestClose(string objectPath);

        [DllImport(Library)]
        internal static extern float KyvexWebViewRootViewHeight();
    }
}
