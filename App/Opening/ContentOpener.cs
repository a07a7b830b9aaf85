using System.Globalization;
using System.IO;

namespace KyvexApp
{
    // What opening a content item needs of its files: its kind, whether its
    // files are on the device, whether its main file is the catalog's, its
    // folder's removal and the download of all its files into that folder
    // (<data>/<Id>/): the main file, then the data-set description, then the
    // data-set data, each only when the item has its URL, one after the
    // other. Main thread only.
    public static class ContentOpener
    {
        // The type texts compare exactly, in this order; any other is a bundle.
        public static ContentKind TypeOf(ContentItem item)
        {
            if (item.TypeText == AppTexts.TypeTextSceneA)
                return ContentKind.SceneA;
            if (item.TypeText == AppTexts.TypeTextWebPage)
                return ContentKind.WebPage;
            if (item.TypeText == AppTexts.TypeTextBundle)
                return ContentKind.Bundle;
            if (item.TypeText == AppTexts.TypeTextSceneB)
                return ContentKind.SceneB;
            return ContentKind.Bundle;
        }

        // The main file, and each data-set file the item has a URL for, exist.
        public static bool IsDownloaded(ContentItem item)
        {
            if (HasUrl(item.DataSetDescriptionUrl) && !File.Exists(AppPrefs.DataSetDescriptionPath(item)))
            {
                DebugConsole.Log(AppTexts.LogNoDescriptionFile + AppPrefs.DataSetDescriptionPath(item));
                return false;
            }
            if (HasUrl(item.DataSetDataUrl) && !File.Exists(AppPrefs.DataSetDataPath(item)))
            {
                DebugConsole.Log(AppTexts.LogNoDataFile + AppPrefs.DataSetDataPath(item));
                return false;
            }
            if (File.Exists(AppPrefs.MediaPath(item)))
                return true;
            DebugConsole.Log(AppTexts.LogNoMainFile + AppPrefs.MediaPath(item));
            return false;
        }

        // Whether the main file's MD5 is the item's Checksum. An item without
        // a checksum cannot be checked, so it counts as the catalog's (else
        // no download could ever make it openable). A file that cannot be
        // read raises.
        public static bool DigestMatches(ContentItem item)
        {
            if (string.IsNullOrEmpty(item.Checksum))
            {
                DebugConsole.Log(AppTexts.LogNoChecksum + item.Id.ToString(CultureInfo.InvariantCulture));
                return true;
            }
            return AppPrefs.FileMd5(AppPrefs.MediaPath(item)).ToLowerInvariant() == item.Checksum;
        }

        // Deletes the item's folder with everything in it; a folder that does
        // not exist raises.
        public static void DeleteLocalFolder(ContentItem item)
        {
            Directory.Delete(AppPrefs.ItemFolder(item), true);
        }

        // Progress is reported for the main file only; onError hears the
        // first failure, after which nothing more is fetched.
        public static void StartDownload(ContentItem item, ProgressCallback onProgress, DoneCallback onDone,
                                         ErrorCallback onError)
        {
            DebugConsole.Log(AppTexts.LogItemDownload + item.MediaUrl);
            string folder = item.Id.ToString(CultureInfo.InvariantCulture);
            DownloadManager.Download(item.MediaUrl, folder, onProgress, () => FetchDataSet(item, folder, onDone, onError),
                                     onError);
        }

        static void FetchDataSet(ContentItem item, string folder, DoneCallback onDone, ErrorCallback onError)
        {
            DoneCallback fetchData = () =>
            {
                if (HasUrl(item.DataSetDataUrl))
                    DownloadManager.Download(item.DataSetDataUrl, folder, null, onDone, onError);
                else
                    onDone();
            };
            if (HasUrl(item.DataSetDescriptionUrl))
                DownloadManager.Download(item.DataSetDescriptionUrl, folder, null, fetchData, onError);
            else
                fetchData();
        }

        static bool HasUrl(string url) { return !string.IsNullOrEmpty(url); }
    }
}
