using System.Collections;
using KyvexEngine;

namespace KyvexApp
{
    // Fetches one asset bundle with the engine's WWW and hands it on; then
    // destroys its own object. After an error it stays (nothing is retried).
    public class BundleFetcher : MonoBehaviour
    {
        public string Url;
        public BundleManager.BundleCallback OnLoaded;
        public BundleManager.BundleErrorCallback OnError;
        public bool KeepAlive = true;

        public static BundleFetcher Create(string url, GameObject parent, BundleManager.BundleCallback onLoaded,
                                           BundleManager.BundleErrorCallback onError)
        {
            var holder = new GameObject(AppTexts.BundleFetcherObjectName);
            holder.transform.SetParent(parent.transform);
            BundleFetcher fetcher = holder.AddComponent<BundleFetcher>();
            fetcher.Url = url;
            fetcher.OnLoaded = onLoaded;
            fetcher.OnError = onError;
            return fetcher;
        }

        IEnumerator Start()
        {
            using (var download = new WWW(Url))
            {
                yield return download;
                // A file that came but holds no bundle the engine could load
                // (not one, or damaged) fails like a download that failed.
                AssetBundle bundle = download.error == null ? download.assetBundle : null;
                if (bundle != null)
                {
                    if (OnLoaded != null)
                        OnLoaded(bundle);
                    KeepAlive = false;
                }
                else
                {
                    string error = download.error ?? AppTexts.NotABundle + Url;
                    Debug.Log(error);
                    if (OnError != null)
                        OnError(error);
                }
            }
        }

        void Update()
        {
            if (!KeepAlive)
                DestroyImmediate(gameObject);
        }
    }
}
