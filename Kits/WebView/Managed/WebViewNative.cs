using System.Runtime.InteropServices;
using KyvexEngine;

namespace KyvexWebView
{
    // The kit's C entry points, exported by the player that links the kit
    // (see Kits/WebView/ScriptEntryPoints.h). Main thread only.
    static class WebViewNative
    {
        const string Library = "__Internal";

        [DllImport(Library)]
        internal static extern int KyvexWebViewCreate(string objectPath);

        [DllImport(Library)]
        internal static extern void KyvexWebViewRelease(int view);

        [DllImport(Library)]
        internal static extern void KyvexWebViewLoad(int view, string url);

        [DllImport(Library)]
        internal static extern void KyvexWebViewEvaluate(int view, string script);

        [DllImport(Library)]
        internal static extern void KyvexWebViewSetInsets(int view, int top, int left, int bottom, int right);

        [DllImport(Library)]
        internal static extern void KyvexWebViewShow(int view);

        [DllImport(Library)]
        internal static extern void KyvexWebViewHide(int view);

        [DllImport(Library)]
        internal static extern int KyvexWebViewCopyFrame(int view, [In, Out] Color32[] pixels, int capacity, out int width,
                                                         out int height, ref long frameNumber);

        [DllImport(Library)]
        internal static extern float KyvexWebViewRootViewHeight();

        [DllImport(Library)]
        internal static extern int KyvexWebViewCount();
    }
}
