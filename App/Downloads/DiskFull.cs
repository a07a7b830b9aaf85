using System;
using System.IO;

namespace KyvexApp
{
    // Tells a download that failed because the device's storage is full, or
    // does not let the app write its files (a folder made read-only), from
    // the other failures: "try again later" would fail again, so the reader
    // is told what keeps the download from being saved instead. Any thread.
    public static class DiskFull
    {
        // The system's codes of a full disk, in the low word of an I/O
        // error's HResult (ERROR_HANDLE_DISK_FULL, ERROR_DISK_FULL).
        const int HandleDiskFull = 39, DiskFullCode = 112;
        // ERROR_ACCESS_DENIED, for an I/O error that is not reported as an
        // access violation of its own.
        const int AccessDenied = 5;

        public static bool Caused(Exception error)
        {
            if (!(error is IOException))
                return false;
            int code = error.HResult & 0xFFFF;
            return code == HandleDiskFull || code == DiskFullCode;
        }

        // Whether the download's files could not be written for want of the
        // permission to.
        public static bool Refused(Exception error)
        {
            if (error is UnauthorizedAccessException)
                return true;
            return error is IOException && (error.HResult & 0xFFFF) == AccessDenied;
        }

        // The popup's text for a failed download: the full disk's or the
        // unwritable storage's when that is why, else `otherwise`.
        public static string TextFor(Exception error, string otherwise)
        {
            if (Caused(error))
                return AppTexts.DiskFullText;
            return Refused(error) ? AppTexts.StorageRefusedText : otherwise;
        }
    }
}
