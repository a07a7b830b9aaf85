using System;
using System.IO;

namespace KyvexApp
{
    // Tells a download that failed because the device's storage is full
    // from the other failures: "try again later" would fail again, so the
    // reader is asked to free some space instead. Any thread.
    public static class DiskFull
    {
        // The system's codes of a full disk, in the low word of an I/O
        // error's HResult (ERROR_HANDLE_DISK_FULL, ERROR_DISK_FULL).
        const int HandleDiskFull = 39, DiskFullCode = 112;

        public static bool Caused(Exception error)
        {
            if (!(error is IOException))
                return false;
            int code = error.HResult & 0xFFFF;
            return code == HandleDiskFull || code == DiskFullCode;
        }

        // The popup's text for a failed download: the full disk's when that
        // is why, else `otherwise`.
        public static string TextFor(Exception error, string otherwise)
        {
            return Caused(error) ? AppTexts.DiskFullText : otherwise;
        }
    }
}
