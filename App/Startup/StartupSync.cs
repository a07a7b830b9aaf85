using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Net.Sockets;
using KyvexEngine;
using KyvexEngine.UI;
using Newtonsoft.Json;
using Newtonsoft.Json.Linq;

namespace KyvexApp
{
    // The start scene's synchronisation: probes the network, asks the web
    // service for the catalog version, downloads the catalog database when
    // the server's is newer than the installed one, downloads the missing
    // catalog thumbnails (and those no longer whole on the device), then
    // goes to the tutorial (first run) or home. First of all, it clears what
    // downloads cut short by the app's end left on the device.
    // Offline it goes on with an installed catalog, or stays on the start
    // screen. Whatever fails (the service, a reply, a download) is shown and
    // the road goes on where it can: with an installed catalog, or past a
    // thumbnail; nothing leaves the start-up waiting for ever. The probe and
    // the request run on worker threads with time-outs, so frames go on.
    // Where there is no way on (no catalog installed), the status asks the
    // reader to open the app again: on a device that mostly means coming
    // back to it from the background, not a new launch, so a return to the
    // app then runs the sequence again from the probe.
    //
    // Each status is shown by the start screen's label (Status, set by the
    // screen as it wakes) and logged with its frame.
    public class StartupSync : MonoBehaviour
    {
        // Seconds the probe's connect may take.
        public static float ProbeTimeout = 3.0f;

        public Text Status;  // the start screen's status label; gone once the start scene is left

        // Thumbnail downloads started and not ended yet.
        public int Pending;

        int m_Installed;  // the installed catalog's version; 0: none
        bool m_Finished;
        bool m_Stuck;     // the sequence ended on the start screen with no catalog to go on with

        // The status shown last.
        public string StatusText { get; private set; }

        void Start()
        {
            LeftoverDownloads.Sweep();
            Begin();
        }

        // A return to the app (the engine's resume) after the sequence
        // stopped with no way on: the reader may have connected meanwhile.
        void OnApplicationPause(bool paused)
        {
            if (!paused && m_Stuck)
                Begin();
        }

        void Begin()
        {
            m_Stuck = false;
            SetStatus(AppTexts.StatusChecking);
            m_Installed = ContentDatabase.InstalledVersion();
            ThreadRunner runner = ThreadRunner.Instance;
            runner.RunAsync(() =>
            {
                bool online = Probe();
                runner.QueueOnMainThread(() => OnProbed(online));
            });
        }

        // Any thread: whether the service's host accepts a TCP connection in time.
        public static bool Probe()
        {
            try
            {
                var probeUrl = new Uri(AppConfig.ProbeUrl);
                using (var socket = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp))
                {
                    IAsyncResult connecting = socket.BeginConnect(probeUrl.Host, probeUrl.Port, null, null);
                    if (!connecting.AsyncWaitHandle.WaitOne((int)(ProbeTimeout * 1000)))
                        return false;
                    socket.EndConnect(connecting);
                }
                return true;
            }
            catch (Exception)
            {
                return false;
            }
        }

        void OnProbed(bool online)
        {
            if (this == null)
                return;
            if (!online)
            {
                Debug.Log(AppTexts.LogOffline);
                SetStatus(AppTexts.StatusOffline);
                if (m_Installed != 0)
                    Finish();
                else
                    m_Stuck = true;
                return;
            }
            DebugConsole.Log(AppTexts.LogOnline);
            SetStatus(AppTexts.StatusRequesting);
            CatalogVersionService.Instance.RequestCatalogVersion(OnVersionReply);
        }

        void OnVersionReply(JObject reply)
        {
            if (this == null)
                return;
            DebugConsole.Log(AppTexts.LogReply + (reply == null ? "null" : reply.ToString(Formatting.None)));
            CatalogVersionInfo info = CatalogVersionInfo.FromReply(reply);
            // A device without a catalog that is offered none newer (a
            // version of 0 or below) has nothing to go on with: that is the
            // service failing, not a catalog up to date.
            if (info == null || (m_Installed == 0 && info.Version <= m_Installed))
            {
                DebugConsole.LogError(AppTexts.LogReplyUnusable);
                SetStatus(AppTexts.StatusServiceFailed);
                GoOnWithInstalledCatalog();
                return;
            }
            if (m_Installed < info.Version)
            {
                DebugConsole.Log(AppTexts.LogNewCatalog);
                SetStatus(AppTexts.StatusDownloadingDatabase);
                DownloadDatabase(info);
            }
            else
            {
                SetStatus(AppTexts.StatusUpToDate);
                DownloadThumbnails();
            }
        }

        // Without an installed catalog there is nothing to go on with: the
        // start screen keeps the failure's status until the app is resumed.
        void GoOnWithInstalledCatalog()
        {
            if (m_Installed != 0)
                DownloadThumbnails();
            else
                m_Stuck = true;
        }

        // The new file replaces the installed one only once it is complete
        // and checked; the stored name and version change after that.
        void DownloadDatabase(CatalogVersionInfo info)
        {
            SocketDownload download = DownloadManager.Download(info.DatabaseUrl, percent =>
            {
                DebugConsole.Log(AppTexts.LogDatabaseProgress + percent);
                SetStatus(AppTexts.StatusProgressPrefix + percent + AppTexts.StatusProgressSuffix);
            }, () =>
            {
                DebugConsole.Log(AppTexts.LogDatabaseDone);
                SetStatus(AppTexts.StatusFileDone);
                ContentDatabase.Install(AppPrefs.FileNameOfUrl(info.DatabaseUrl), info.Version);
                DebugConsole.Log(AppTexts.LogDatabaseStored + info.Version);
                DownloadThumbnails();
            }, error =>
            {
                ShowDownloadError(error);
                SetStatus(AppTexts.StatusDownloadFailed);
                GoOnWithInstalledCatalog();
            });
            download.Verify = ContentDatabase.CheckDatabaseFile;
            download.ReplacesDatabase = true;
        }

        void DownloadThumbnails()
        {
            DebugConsole.Log(AppTexts.LogThumbnails);
            List<CatalogEntry> entries = ContentDatabase.Instance.AllEntries().ToList();
            foreach (CatalogEntry entry in entries)
            {
                DebugConsole.Log(entry.Name);
                string url = entry.ThumbnailUrl ?? "";
                string local = AppPrefs.ThumbnailPath(entry);
                // A publication without a thumbnail has none to fetch (its
                // download could only fail, at every start).
                if (url.Length == 0 || PictureFile.IsWhole(local))
                    continue;
                if (File.Exists(local))
                    DebugConsole.LogError(AppTexts.LogThumbnailDamaged + local);
                Pending++;
                DownloadManager.Download(url, AppPrefs.ThumbnailFolder(entry), percent =>
                {
                    SetStatus(AppTexts.StatusProgressPrefix + percent + AppTexts.StatusProgressSuffix);
                }, () =>
                {
                    SetStatus(AppTexts.StatusFileDone);
                    DebugConsole.Log(AppTexts.LogThumbnailDone);
                    Pending--;
                    Finish();
                }, error =>
                {
                    ShowDownloadError(error);
                    Pending--;
                    Finish();
                });
            }
            Finish();
        }

        // Goes on once the last thumbnail download ended: home, or the
        // tutorial until it has been seen.
        void Finish()
        {
            if (Pending != 0 || m_Finished)
                return;
            m_Finished = true;
            DebugConsole.Log(AppTexts.LogFinish);
            if (AppPrefs.GetTutorialSeen() != 0)
                SceneNavigator.GoHome();
            else
                SceneNavigator.GoTutorial();
        }

        // A failed download: its message logged, the error popup (what keeps
        // the device from saving it, when that is why) for 3 seconds.
        static void ShowDownloadError(Exception error)
        {
            DebugConsole.LogError(AppTexts.LogDownloadFailed + error.Message);
            AppController controller = AppController.Instance;
            if (controller != null)
                controller.ShowFor(AppTexts.ErrorTitle, DiskFull.TextFor(error, AppTexts.ErrorText), 3.0f);
        }

        void SetStatus(string text)
        {
            StatusText = text;
            if (Status != null)
                Status.text = text;
            DebugConsole.Log(AppTexts.LogStatusFrame + Time.frameCount + AppTexts.LogStatusText + text);
        }
    }
}
