using System;
using KyvexEngine;

namespace KyvexApp
{
    // Holds the one asset bundle in use (an item's content), fetched through
    // a BundleFetcher child. Loading another bundle releases the one held
    // first. Made on first use on its own object, which survives scene loads.
    public class BundleManager : MonoBehaviour
    {
        public delegate void BundleCallback(AssetBundle bundle);
        public delegate void BundleErrorCallback(string error);

        static BundleManager s_Instance;

        public AssetBundle LoadedBundle;

        public static BundleManager Instance
        {
            get
            {
                if (s_Instance == null)
                {
                    var holder = new GameObject(AppTexts.BundleManagerObjectName);
                    DontDestroyOnLoad(holder);
                    s_Instance = holder.AddComponent<BundleManager>();
                }
                return s_Instance;
            }
        }

        void OnDestroy()
        {
            if (s_Instance == this)
                s_Instance = null;
        }

        public void Load(string url, BundleCallback onLoaded, BundleErrorCallback onError)
        {
            BundleFetcher.Create(url, gameObject, bundle =>
            {
                if (LoadedBundle != null && LoadedBundle != bundle)
                    Unload();
                LoadedBundle = bundle;
                if (onLoaded != null)
                    onLoaded(bundle);
            }, onError);
        }

        // Releases the bundle (objects already loaded from it stay) and starts
        // unloading what nothing uses any more.
        public void Unload()
        {
            if (LoadedBundle != null)
            {
                LoadedBundle.Unload(false);
                Resources.UnloadUnusedAssets();
                DebugConsole.Log(AppTexts.LogBundleUnloaded);
            }
            LoadedBundle = null;
        }
    }
}
