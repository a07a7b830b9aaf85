using KyvexEngine;

namespace KyvexApp
{
    // The scene object that owns the running file downloads, one child object
    // each (a SocketDownload). It is not kept across scene loads: a scene
    // change destroys it with its downloads (which close their connections
    // and drop their partial files), and the next use makes a new one.
    // Main thread only.
    public class DownloadManager : MonoBehaviour
    {
        static DownloadManager s_Instance;

        public static DownloadManager Instance
        {
            get
            {
                if (s_Instance == null)
                    s_Instance = new GameObject(AppTexts.DownloadManagerObjectName).AddComponent<DownloadManager>();
                return s_Instance;
            }
        }

        void OnDestroy()
        {
            if (s_Instance == this)
                s_Instance = null;
        }

        // Whether a download into <data folder>/<subFolder> is running now.
        public static bool IsDownloadingInto(string subFolder)
        {
            return s_Instance != null &&
                   System.Array.Exists(s_Instance.GetComponentsInChildren<SocketDownload>(), d => d.Running && d.SubFolder == subFolder);
        }

        // Downloads the URL's file into the data folder.
        public static SocketDownload Download(string url, ProgressCallback onProgress, DoneCallback onDone,
                                              ErrorCallback onError)
        {
            return Download(url, "", onProgress, onDone, onError);
        }

        // Downloads the URL's file into <data folder>/<subFolder> ("" for the
        // data folder itself). The download starts in its start message; the
        // caller may still set its options (Verify, ReplacesDatabase) now.
        public static SocketDownload Download(string url, string subFolder, ProgressCallback onProgress,
                                              DoneCallback onDone, ErrorCallback onError)
        {
            var holder = new GameObject(AppPrefs.FileNameOfUrl(url));
            holder.transform.SetParent(Instance.transform);
            SocketDownload download = holder.AddComponent<SocketDownload>();
            download.Setup(url, subFolder, onProgress, onDone, onError);
            return download;
        }
    }
}
