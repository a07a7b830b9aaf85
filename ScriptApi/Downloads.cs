using System;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // One download over HTTP or from a file URL. The first field holds the
    // native download; Dispose (or collection) releases it, after which the
    // engine-backed members raise NullReferenceException.
    public sealed partial class WWW : IDisposable
    {
        internal IntPtr m_Ptr;

        // A GET without script headers.
        public WWW(string url) { InitWWW(url, null, null); }

        // Cancels a running transfer.
        public void Dispose() { DestroyWWW(true); }

        ~WWW() { DestroyWWW(false); }

        // headers: name, value, name, value.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitWWW(string url, byte[] postData, string[] iHeaders);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void DestroyWWW(bool cancel);

        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string error { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string responseHeadersString { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Empty while the transfer runs.
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AssetBundle assetBundle { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // A new texture each time: the placeholder picture until done.
        public Texture2D texture { get { return GetTexture(false); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Texture2D GetTexture(bool markNonReadable);

        public AudioClip audioClip { get { return GetAudioClipInternal(true, false, false, AudioType.Unknown); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AudioClip GetAudioClipInternal(bool threeD, bool stream, bool compressed, AudioType audioType);
    }

    // Assets loaded by path from the project's resources folders.
    public sealed class Resources
    {
        // The first asset under the path (any letter case) of the type, or
        // that type's component on a game object there; null when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type systemTypeInstance);

        public static Object Load(string path) { return Load(path, typeof(Object)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation UnloadUnusedAssets();

        // A typed copy of an array of engine objects: a null array stays
        // null; otherwise each element cast to T (InvalidCastException on
        // the first that is not a T).
        internal static T[] ConvertObjects<T>(Object[] objects) where T : Object
        {
            if (objects == null)
                return null;
            T[] converted = new T[objects.Length];
            for (int i = 0; i < objects.Length; i++)
                converted[i] = Object.CastTo<T>(objects[i]);
            return converted;
        }
    }

    // A bundle of assets loaded from a download or from memory.
    public sealed class AssetBundle : Object
    {
        // The name and type are checked before the engine is asked.
        public Object LoadAsset(string name, Type type)
        {
            if (name == null)
                throw new NullReferenceException("The input asset name cannot be null.");
            if (name.Length == 0)
                throw new ArgumentException("The input asset name cannot be empty.");
            if (type == null)
                throw new NullReferenceException("The input type cannot be null.");
            return LoadAsset_Internal(name, type);
        }

        public Object[] LoadAssetWithSubAssets(string name, Type type) { return LoadAssetWithSubAssets_Internal(name, type); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Object LoadAsset_Internal(string name, Type type);

        // An empty name searches the whole bundle.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Object[] LoadAssetWithSubAssets_Internal(string name, Type type);

        // With true the objects loaded from the bundle are destroyed too.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload(bool unloadAllLoadedObjects);
    }
}
