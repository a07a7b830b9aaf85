using System;
using System.Globalization;
using System.IO;

namespace KyvexApp
{
    // What opening a content item needs of its files: its kind, whether its
    // files are on the device, whether its main file is the catalog's, its
    // folder's removal and the download of all its files into that folder
    // (<data>/<Id>/): the main file, then the data-set description, then the
    // data-set data, each only when the item has its URL, one after the
    // other.
    //
    // The files the item has keep working until new ones are complete: a
    // download goes into a folder of its own beside the item's
    // (<data>/<Id>.download/), its main file must be the catalog's (by its
    // checksum) before it is kept, and only once every file is there does
    // that folder take the item folder's place (the old one moved aside,
    // then removed). A download that fails at any step, or whose main file
    // is not the catalog's, leaves the item's folder as it was and removes
    // its own. Main thread only.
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
            return DigestMatches(item, AppPrefs.MediaPath(item));
        }

        static bool DigestMatches(ContentItem item, string mainFile)
        {
            if (string.IsNullOrEmpty(item.Checksum))
            {
                DebugConsole.Log(AppTexts.LogNoChecksum + item.Id.ToString(CultureInfo.InvariantCulture));
                return true;
            }
            return AppPrefs.FileMd5(mainFile).ToLowerInvariant() == item.Checksum;
        }

        // Removes a folder with everything in it (tests replace it with one
        // that fails, as a storage the app may not write does).
        internal static Action<string> RemoveFolderTree = path => Directory.Delete(path, true);

        // Deletes the item's folder with everything in it; a folder that does
        // not exist raises.
        public static void DeleteLocalFolder(ContentItem item)
        {
            RemoveFolderTree(AppPrefs.ItemFolder(item));
        }

        // Progress is reported for the main file only; onError hears the
        // first failure (a DamagedDownloadException for a main file that is
        // not the catalog's), after which nothing more is fetched.
        public static void StartDownload(ContentItem item, ProgressCallback onProgress, DoneCallback onDone,
                                         ErrorCallback onError)
        {
            DebugConsole.Log(AppTexts.LogItemDownload + item.MediaUrl);
            string staging = StagingFolder(item);
            string stagingPath = AppPrefs.DataFilePath(staging);
            RemoveFolder(stagingPath);  // what an interrupted download left
            ErrorCallback failed = error =>
            {
                RemoveFolder(stagingPath);
                onError(error);
            };
            SocketDownload main = DownloadManager.Download(item.MediaUrl, staging, onProgress,
                                                           () => FetchDataSet(item, staging,
                                                                              () => Install(item, stagingPath, onDone, failed),
                                                                              failed),
                                                           failed);
            main.Verify = path =>
            {
                if (!DigestMatches(item, path))
                    throw new DamagedDownloadException(AppTexts.LogDamagedDownload + item.MediaUrl);
            };
        }

        // Whether the item's files are being downloaded now (in this scene:
        // a scene change ends its downloads). A second download of the same
        // item would clear the first one's folder under it.
        public static bool IsDownloading(ContentItem item)
        {
            return DownloadManager.IsDownloadingInto(StagingFolder(item));
        }

        static string StagingFolder(ContentItem item)
        {
            return item.Id.ToString(CultureInfo.InvariantCulture) + AppTexts.StagingFolderSuffix;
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

        // The complete download takes the item folder's place; should a move
        // fail, the old folder goes back where it was.
        static void Install(ContentItem item, string stagingPath, DoneCallback onDone, ErrorCallback onError)
        {
            string folder = AppPrefs.ItemFolder(item), retired = folder + AppTexts.RetiredFolderSuffix;
            try
            {
                RemoveFolder(retired);
                if (Directory.Exists(folder))
                    Directory.Move(folder, retired);
                Directory.Move(stagingPath, folder);
            }
            catch (Exception e)
            {
                if (!Directory.Exists(folder) && Directory.Exists(retired))
                    Directory.Move(retired, folder);
                onError(e);
                return;
            }
            RemoveFolder(retired);
            DebugConsole.Log(AppTexts.LogItemReplaced + folder);
            onDone();
        }

        static void RemoveFolder(string path)
        {
            if (Directory.Exists(path))
                Directory.Delete(path, true);
        }

        static bool HasUrl(string url) { return !string.IsNullOrEmpty(url); }
    }

    // A downloaded main file that is not the catalog's.
    public class DamagedDownloadException : DownloadException
    {
        public DamagedDownloadException(string message) : base(message) {}
    }
}
