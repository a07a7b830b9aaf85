using System.Collections;
using KyvexEngine;

namespace KyvexApp
{
    // Fetches an asset bundle with the engine's WWW and loads the bundle's
    // scene at once. The bundle is not registered with BundleManager.
    public class SceneBundleLoader : MonoBehaviour
    {
        public string Url;
        public BundleManager.BundleCallback Callback;  // kept, never called

        public static SceneBundleLoader Create(GameObject parent, string url, BundleManager.BundleCallback callback)
        {
            var holder = new GameObject(AppTexts.BundleFetcherObjectName);
            holder.transform.SetParent(parent.transform);
            SceneBundleLoader loader = holder.AddComponent<SceneBundleLoader>();
            loader.Url = url;
            loader.Callback = callback;
            return loader;
        }

        public static SceneBundleLoader Create(Component parent, string url, BundleManager.BundleCallback callback)
        {
            return Create(parent.gameObject, url, callback);
        }

        IEnumerator Start()
        {
            using (var download = new WWW(Url))
            {
                yield return download;
                if (download.error != null)
                {
                    Debug.Log(download.error);
                }
                else
                {
                    AssetBundle bundle = download.assetBundle;  // kept while its scene loads
                    Application.LoadLevelAsync(AppTexts.SceneBundle);
                    yield return bundle;
                }
            }
        }
    }
}
