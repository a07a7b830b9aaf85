using System;
using System.IO;
using System.Text.RegularExpressions;

namespace KyvexApp
{
    // What downloads leave behind when the app is stopped in the middle of
    // one (the system ends it, the battery dies): a running download removes
    // its partial file and an item's staging folder when it ends or is
    // abandoned, but a process that is killed does neither. Swept once as
    // the app starts, before any download runs:
    // - partial files (<name>.<serial>.part) in the data folder and in the
    //   thumbnails' folders;
    // - an item's staging folder (<Id>.download), which never takes the
    //   item folder's place unless its download ended;
    // - an item folder moved aside for its update (<Id>.replaced): it goes
    //   back when the new one never took its place, so the content the
    //   reader had is not lost; else it is the old one, removed.
    // A file or folder that cannot be removed is logged and left. Main thread.
    public static class LeftoverDownloads
    {
        static readonly Regex s_PartialFile = new Regex(@"\.[0-9]+" + Regex.Escape(AppTexts.PartialFileSuffix) + "$");

        public static void Sweep()
        {
            string data = AppPrefs.DataFolder;
            if (!Directory.Exists(data))
                return;
            RemovePartialFiles(data);
            string thumbnails = AppPrefs.DataFilePath(AppTexts.ThumbnailsFolder);
            if (Directory.Exists(thumbnails))
                foreach (string folder in Directory.GetDirectories(thumbnails))
                    RemovePartialFiles(folder);
            foreach (string folder in Directory.GetDirectories(data))
            {
                if (folder.EndsWith(AppTexts.StagingFolderSuffix, StringComparison.Ordinal))
                    Try(() => Directory.Delete(folder, true), folder, AppTexts.LogLeftoverRemoved);
                else if (folder.EndsWith(AppTexts.RetiredFolderSuffix, StringComparison.Ordinal))
                    Try(() => Restore(folder), folder, null);
            }
        }

        static void RemovePartialFiles(string folder)
        {
            foreach (string file in Directory.GetFiles(folder))
                if (s_PartialFile.IsMatch(Path.GetFileName(file)))
                    Try(() => File.Delete(file), file, AppTexts.LogLeftoverRemoved);
        }

        static void Restore(string retired)
        {
            string itemFolder = retired.Substring(0, retired.Length - AppTexts.RetiredFolderSuffix.Length);
            if (Directory.Exists(itemFolder))
            {
                Directory.Delete(retired, true);
                DebugConsole.Log(AppTexts.LogLeftoverRemoved + retired);
                return;
            }
            Directory.Move(retired, itemFolder);
            DebugConsole.Log(AppTexts.LogItemFolderRestored + itemFolder);
        }

        // Runs the action on the path, logging `done` + path when it is set.
        static void Try(Action action, string path, string done)
        {
            try
            {
                action();
                if (done != null)
                    DebugConsole.Log(done + path);
            }
            catch (Exception e)
            {
                DebugConsole.LogError(AppTexts.LogLeftoverKept + path + " (" + e.Message + ")");
            }
        }
    }
}
