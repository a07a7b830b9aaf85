using System;
using System.Collections;
using System.Reflection;
using KyvexEngine;
using Object = KyvexEngine.Object;

// A script component for the player's bundle check: it loads a resource
// listed in the global managers, downloads a bundle from the server named
// by KYVEX_TEST_SERVER, takes its asset, unloads it
// both ways, collects unused assets, downloads a missing and a corrupt
// bundle, loads the second scene asynchronously and quits. Each step logs a
// line that the check looks for.
namespace KyvexPlayerTests
{
    public class BundleFetcher : MonoBehaviour
    {
        void Start()
        {
            // Only a root survives the scene load, with everything under it.
            transform.parent = null;
            DontDestroyOnLoad(gameObject);
            StartCoroutine(Run());
        }

        static Object WholeBundleFirst(AssetBundle bundle)
        {
            var request = new AssetBundleRequest();
            const BindingFlags fields = BindingFlags.Instance | BindingFlags.NonPublic;
            typeof(AssetBundleRequest).GetField("m_AssetBundle", fields).SetValue(request, bundle);
            typeof(AssetBundleRequest).GetField("m_Path", fields).SetValue(request, "");
            typeof(AssetBundleRequest).GetField("m_Type", fields).SetValue(request, typeof(Object));
            Object[] all = request.loadedAssetWithSubAssets;
            return all.Length > 0 ? all[0] : null;
        }

        IEnumerator Fetch(string path, Action<WWW> use)
        {
            var www = new WWW(Environment.GetEnvironmentVariable("KYVEX_TEST_SERVER") + path);
            yield return www;
            use(www);
            www.Dispose();
        }

        IEnumerator Run()
        {
            GameObject listed = (GameObject)Resources.Load("Island/COIN", typeof(GameObject));
            Debug.Log("Fetcher resource: " + (listed != null ? listed.name : "nothing"));
            Object kept = null;
            yield return StartCoroutine(Fetch("/cube.kyvex3d", www =>
            {
                AssetBundle bundle = www.assetBundle;
                kept = bundle.LoadAsset("cube", typeof(Object));
                Debug.Log("Fetcher asset: " + kept.name);
                Object first = WholeBundleFirst(bundle);
                Debug.Log("Fetcher whole bundle: " + (first != null ? first.name : "nothing"));
                bundle.Unload(false);
                Debug.Log("Fetcher after Unload(false): " + kept.name);
            }));
            yield return Resources.UnloadUnusedAssets();

            yield return StartCoroutine(Fetch("/cube.kyvex3d", www =>
            {
                AssetBundle bundle = www.assetBundle;
                Object again = bundle.LoadAsset("cube", typeof(Object));
                Debug.Log("Fetcher a second object: " + (again != kept));
                bundle.Unload(true);
                Debug.Log("Fetcher after Unload(true): " + (again == null));
            }));

            foreach (string path in new[] { "/missing.kyvex3d", "/corrupt.kyvex3d" })
                yield return StartCoroutine(Fetch(path, www =>
                    Debug.Log("Fetcher " + path + ": error " + (www.error != null) + ", bundle " + (www.assetBundle != null))));

            AsyncOperation load = Application.LoadLevelAsync("Lagoon");
            Debug.Log("Fetcher loading Lagoon: " + (load != null));
            yield return load;
            Debug.Log("Fetcher Lagoon done");
            Application.Quit();
        }

        void OnLevelWasLoaded(int level) { Debug.Log("Fetcher OnLevelWasLoaded(" + level + ")"); }
    }
}
