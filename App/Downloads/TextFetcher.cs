using System;
using System.Collections;
using KyvexEngine;

namespace KyvexApp
{
    // Fetches a short text with the engine's WWW and hands it to a callback
    // once the download is done; the fetcher's object then goes away in its
    // next frame (a fetcher that is done counts as absent for Instance).
    // Main thread only.
    public class TextFetcher : MonoBehaviour
    {
        static TextFetcher s_Instance;

        public bool KeepAlive = true;
        Action<string> m_Callback;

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
            m_Callback = callback;
            StartCoroutine(Fetch(url));
        }

        IEnumerator Fetch(string url)
        {
            var download = new WWW(url);
            yield return download;
            if (m_Callback != null)
                m_Callback(download.text);
            KeepAlive = false;
        }

        void Update()
        {
            if (!KeepAlive)
                Destroy(gameObject);
        }
    }
}
