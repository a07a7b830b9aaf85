using System.Runtime.InteropServices;

namespace KyvexBarcode
{
    // The kit's C entry point, exported by the player that links the kit.
    // Any thread.
    static class BarcodeNative
    {
        const string Library = "__Internal";

        // The answers below 0 (see Kits/Barcode/ScriptEntryPoints.h).
        internal const int NoCode = -1;
        internal const int BadImage = -2;
        internal const int BadLayout = -3;
        internal const int BadBuffer = -4;

        // The length in bytes of the text read (a prefix of capacity bytes
        // at most is copied), or one of the negative answers.
        [DllImport(Library)]
        internal static extern int KyvexBarcodeDecode(byte[] pixels, int byteCount, int width, int height,
                                                      int bitmapFormat, out int format, [Out] byte[] text,
                                                      int capacity);
    }
}
