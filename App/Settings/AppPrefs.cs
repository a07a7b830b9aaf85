using System;
using System.Globalization;
using System.IO;
using System.Security.Cryptography;
using KyvexEngine;

namespace KyvexApp
{
    // The app's preferences (through PlayerPrefs, each under its own key) and
    // the builders of local paths under the persistent data folder:
    //   <data>/<database file>, <data>/<thumbnail file>,
    //   <data>/<item Id>/<file of each of the item's URLs>.
    // Main thread (PlayerPrefs and the data folder are engine calls); the pure
    // helpers (FileNameOfUrl, SizeText, FileMd5) run on any thread.
    public static class AppPrefs
    {
        public static int GetCatalogVersion() { return PlayerPrefs.GetInt(AppTexts.CatalogVersionKey, 0); }
        public static void SetCatalogVersion(int version) { Store(() => PlayerPrefs.SetInt(AppTexts.CatalogVersionKey, version)); }

        public static string GetDatabaseFileName() { return PlayerPrefs.GetString(AppTexts.DatabaseFileKey, ""); }
        public static void SetDatabaseFileName(string name) { Store(() => PlayerPrefs.SetString(AppTexts.DatabaseFileKey, name)); }

        public static int GetTutorialSeen() { return PlayerPrefs.GetInt(AppTexts.TutorialSeenKey, 0); }
        public static void SetTutorialSeen(int seen) { Store(() => PlayerPrefs.SetInt(AppTexts.TutorialSeenKey, seen)); }

        // True only for a stored 1.
        public static bool GetReturnToList() { return PlayerPrefs.GetInt(AppTexts.ReturnToListKey, 0) == 1; }
        public static void SetReturnToList(bool value) { Store(() => PlayerPrefs.SetInt(AppTexts.ReturnToListKey, value ? 1 : 0)); }

        public static int GetSelectedEntry() { return PlayerPrefs.GetInt(AppTexts.SelectedEntryKey, 0); }
        public static void SetSelectedEntry(int entryId) { Store(() => PlayerPrefs.SetInt(AppTexts.SelectedEntryKey, entryId)); }

        public static string GetLabelText() { return PlayerPrefs.GetString(AppTexts.LabelTextKey, ""); }
        public static void SetLabelText(string text) { Store(() => PlayerPrefs.SetString(AppTexts.LabelTextKey, text)); }

        // A value the store could not write to disk (a full device) still
        // holds for this run, and the next write stores it with the rest: the
        // failure is logged, and what the reader did (a tap on a tile, the
        // tutorial's end, a catalog's install) goes on.
        static void Store(Action store)
        {
            try
            {
                store();
            }
            catch (PlayerPrefsException e)
            {
                DebugConsole.LogError(AppTexts.LogPreferenceNotStored + e.Message);
            }
        }

        public static string DataFolder { get { return Application.persistentDataPath; } }

        // The last part of the URL's path (its query and fragment cut off, as
        // signed download links carry a token there): "" for a path ending in
        // a separator, the whole path when it holds none. Every local file
        // name of a URL is this, so the file keeps the extension that tells
        // its kind, and a link signed afresh names the same file.
        public static string FileNameOfUrl(string url)
        {
            int end = url.IndexOfAny(UrlPathEnd);
            string path = end < 0 ? url : url.Substring(0, end);
            int last = path.LastIndexOf(AppTexts.PathSeparator, StringComparison.Ordinal);
            return last < 0 ? path : path.Substring(last + AppTexts.PathSeparator.Length);
        }

        static readonly char[] UrlPathEnd = { '?', '#' };

        // The file:// URL of a local file, each part of its path
        // percent-encoded: a downloaded file is named after its URL's last
        // part as the server wrote it, and a space, "%", "?" or "#" in that
        // name would otherwise be read as a bad URL, an escape, a query or a
        // fragment, and the file not found.
        public static string FileUrl(string path)
        {
            string[] parts = path.Split(new[] { AppTexts.PathSeparator }, StringSplitOptions.None);
            for (int i = 0; i < parts.Length; ++i)
                parts[i] = Uri.EscapeDataString(parts[i]);
            return AppTexts.FileUrlPrefix + string.Join(AppTexts.PathSeparator, parts);
        }

        // <data>/<name>: a file of the data folder itself (database, thumbnails).
        public static string DataFilePath(string fileName)
        {
            return DataFolder + AppTexts.PathSeparator + fileName;
        }

        public static string DatabasePath() { return DataFilePath(GetDatabaseFileName()); }

        // An entry's thumbnail: its URL's file name, in a folder of the
        // entry's own (the sub-folder of the data folder ThumbnailFolder
        // gives), since entries' thumbnails often share a file name.
        public static string ThumbnailFolder(CatalogEntry entry)
        {
            return AppTexts.ThumbnailsFolder + AppTexts.PathSeparator + entry.Id.ToString(CultureInfo.InvariantCulture);
        }

        public static string ThumbnailPath(CatalogEntry entry)
        {
            return DataFilePath(ThumbnailFolder(entry)) + AppTexts.PathSeparator + FileNameOfUrl(entry.ThumbnailUrl ?? "");
        }

        public static string ItemFolder(ContentItem item)
        {
            return DataFolder + AppTexts.PathSeparator + item.Id.ToString(CultureInfo.InvariantCulture);
        }

        public static string MediaPath(ContentItem item) { return ItemFilePath(item, item.MediaUrl); }
        public static string DataSetDescriptionPath(ContentItem item)
        {
            return ItemFilePath(item, item.DataSetDescriptionUrl);
        }
        public static string DataSetDataPath(ContentItem item) { return ItemFilePath(item, item.DataSetDataUrl); }
        public static string MediaUrlOf(ContentItem item) { return item.MediaUrl; }

        static string ItemFilePath(ContentItem item, string url)
        {
            return string.Concat(DataFolder, AppTexts.PathSeparator, item.Id.ToString(CultureInfo.InvariantCulture),
                                 AppTexts.PathSeparator, FileNameOfUrl(url));
        }

        // The file's MD5 as 32 upper-case hexadecimal digits (callers lower-case
        // it to compare with a checksum). A file that cannot be read raises.
        public static string FileMd5(string path)
        {
            using (MD5 md5 = MD5.Create())
            using (FileStream file = File.OpenRead(path))
                return BitConverter.ToString(md5.ComputeHash(file)).Replace(AppTexts.DigestSeparator, "");
        }

        // "<whole number> <unit>": divided by 1024 while above 1024 (exactly
        // 1024 stays in the lower unit), at most into the largest unit, which
        // then takes any larger size. Numbers in the invariant culture.
        public static string SizeText(double bytes)
        {
            string[] units = AppTexts.SizeUnits;
            int unit = 0;
            while (bytes > 1024 && unit < units.Length - 1)
            {
                bytes *= 1.0 / 1024;
                unit++;
            }
            int whole = bytes >= int.MaxValue ? int.MaxValue : (int)bytes;
            return string.Format(CultureInfo.InvariantCulture, AppTexts.SizeFormat, whole, units[unit]);
        }
    }
}
