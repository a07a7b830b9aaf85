using System;
using System.Collections;
using KyvexEngine;

namespace KyvexApp
{
    // Fetches a short text with the engine's WWW and hands it to a callback
    // once the download is done; the fetcher's object then goes away in its
    // next frame (a fetcher that is done counts as absent for Instance).
    // Texts asked at once each reach their own callback, and the fetcher
    // stays until the last has arrived. Main thread only.
    public class TextFetcher : MonoBehaviour
    {
        static TextFetcher s_Instance;

        public bool KeepAlive = true;
        int m_Running;  // fetches started and not yet handed over

        public static TextFetcher Instance
        {
            get
            {
                if (s_Instance == null || !s_Instance.KeepAlive)
                    s_Instance = new GameObject(AppTexts.TextFetcherObjectName).AddComponent<TextFetcher>();
                return s_Instance;
            }
        }

        public void Get(string url, Action<string> callback)
        {
            m_Running++;
            StartCoroutine(Fetch(url, callback));
        }

        IEnumerator Fetch(string url, Action<string> callback)
        {
            var download = new WWW(url);
            yield return download;
            if (callback != null)
                callback(download.text);
            if (--m_Running == 0)
                KeepAlive = false;
        }

        void Update()
        {
            if (!KeepAlive)
                Destroy(gameObject);
        }
    }
}
