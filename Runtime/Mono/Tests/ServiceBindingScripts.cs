using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using KyvexEngine;

namespace KyvexTests
{
    public class ResourcePart : MonoBehaviour { }

    public class SettingsAsset : ScriptableObject { public int level = 3; }

    // Calls into the service bindings; each answers a short text, an
    // exception as "Type 'message'".
    public static class ServiceCalls
    {
        static readonly string[] BoundClasses = {
            "KyvexEngine.Time", "KyvexEngine.Random", "KyvexEngine.Input", "KyvexEngine.Gyroscope",
            "KyvexEngine.Application", "KyvexEngine.Debug", "KyvexEngine.AsyncOperation", "KyvexEngine.WWW",
            "KyvexEngine.AssetBundle", "KyvexEngine.AssetBundleCreateRequest", "KyvexEngine.Resources",
            "KyvexEngine.ScriptableObject", "KyvexEngine.Coroutine", "KyvexEngine.ComputeBuffer", "KyvexEngine.Display",
            "KyvexEngine.PlayerPrefs", "KyvexEngine.Advertisements.KyvexAdsInternal" };

        // "Class::Member" of every natively implemented member, one a line.
        public static string NativeMembers()
        {
            var names = new SortedSet<string>();
            Assembly engine = typeof(KyvexEngine.Object).Assembly;
            foreach (string className in BoundClasses)
            {
                Type t = engine.GetType(className, true);
                foreach (MethodInfo m in t.GetMethods(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static | BindingFlags.DeclaredOnly))
                    if ((m.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        names.Add(t.FullName + "::" + m.Name);
            }
            return string.Join("\n", names);
        }

        static string Try(Func<object> call)
        {
            try
            {
                object result = call();
                return result == null ? "null" : result.ToString();
            }
            catch (TargetInvocationException e)
            {
                return e.InnerException.GetType().Name + " '" + e.InnerException.Message + "'";
            }
            catch (Exception e)
            {
                return e.GetType().Name + " '" + e.Message + "'";
            }
        }

        static object CallPrivate(Type type, string name, object target, params object[] arguments)
        {
            MethodInfo method = type.GetMethod(name, BindingFlags.NonPublic | BindingFlags.Static | BindingFlags.Instance);
            return method.Invoke(target, arguments);
        }

        // "time frameCount deltaTime sinceLevelLoad".
        public static string Clocks()
        {
            return Time.time + " " + Time.frameCount + " " + Time.deltaTime + " " + Time.timeSinceLevelLoad;
        }

        public static string Requests()
        {
            var request = new AssetBundleCreateRequest();
            request.DisableCompatibilityChecks();
            var gone = (AssetBundle)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(AssetBundle));
            return (request.assetBundle == null) + " " + (Resources.UnloadUnusedAssets() != null) + " " +
                   Try(() => gone.LoadAsset("a", typeof(KyvexEngine.Object))) + " " + Try(() => { gone.Unload(true); return null; });
        }

        public static float RandomValue() { return KyvexEngine.Random.value; }
        public static float RandomRange(float min, float max) { return KyvexEngine.Random.Range(min, max); }

        public static string Input(string what)
        {
            switch (what)
            {
            case "key 0": return Try(() => KyvexEngine.Input.GetKeyDown(KeyCode.None));
            case "key 570": return Try(() => KyvexEngine.Input.GetKeyDown((KeyCode)570));
            case "key -1": return Try(() => KyvexEngine.Input.GetKeyDown((KeyCode)(-1)));
            case "key space": return Try(() => KyvexEngine.Input.GetKeyDown(KeyCode.Space));
            case "mouse -1": return Try(() => KyvexEngine.Input.GetMouseButton(-1));
            case "mouse down 7": return Try(() => KyvexEngine.Input.GetMouseButtonDown(7));
            case "mouse 0": return Try(() => KyvexEngine.Input.GetMouseButton(0));
            case "mouse down 0": return Try(() => KyvexEngine.Input.GetMouseButtonDown(0));
            case "mouse up 0": return Try(() => KyvexEngine.Input.GetMouseButtonUp(0));
            case "touch count": return Try(() => KyvexEngine.Input.GetTouch(KyvexEngine.Input.touchCount));
            case "touch -1": return Try(() => KyvexEngine.Input.GetTouch(-1));
            case "touches": return Try(() => KyvexEngine.Input.touches.Length);
            case "axis": return Try(() => KyvexEngine.Input.GetAxisRaw("Nope"));
            case "button": return Try(() => KyvexEngine.Input.GetButtonDown("Nope"));
            case "mouse present": return Try(() => KyvexEngine.Input.mousePresent);
            case "gyro": return Try(() => KyvexEngine.Input.gyro == KyvexEngine.Input.gyro);
            case "gyro rate": { KyvexEngine.Vector3 r = KyvexEngine.Input.gyro.rotationRateUnbiased; return r.x + "," + r.y + "," + r.z; }
            case "gyro on": KyvexEngine.Input.gyro.enabled = true; return "on";
            case "position": return Try(() => KyvexEngine.Input.mousePosition.x + "," + KyvexEngine.Input.mousePosition.y + "," + KyvexEngine.Input.mousePosition.z);
            }
            return "?";
        }

        public static void Log(int level, string message)
        {
            CallPrivate(typeof(Debug), "Internal_Log", null, level, message, null);
        }

        public static string Application(string what)
        {
            switch (what)
            {
            case "missing": return Try(() => KyvexEngine.Application.LoadLevelAsync("Missing"));
            case "version": return KyvexEngine.Application.kyvexVersion;
            case "human": return KyvexEngine.Application.isHumanControllingUs.ToString();
            case "platform": return KyvexEngine.Application.platform + " " + (int)KyvexEngine.Application.platform + " " + KyvexEngine.Application.isWebPlayer + " " + KyvexEngine.Application.isEditor + " " + KyvexEngine.Application.isPlaying;
            case "level": return KyvexEngine.Application.loadedLevel + " '" + KyvexEngine.Application.loadedLevelName + "'";
            case "quit": KyvexEngine.Application.Quit(); return "quit";
            }
            return "?";
        }

        // A second request while the first is pending; the first handle lets
        // go of its operation (twice: the second time finds none), then every
        // handle, the empty one included, is finalised.
        public static string RequestTwiceAndCollect()
        {
            AsyncOperation first = KyvexEngine.Application.RequestUserAuthorization(UserAuthorization.WebCam);
            AsyncOperation second = KyvexEngine.Application.RequestUserAuthorization(UserAuthorization.Microphone | UserAuthorization.WebCam);
            string answer = (first != null) + " " + (second != null);
            CallPrivate(typeof(AsyncOperation), "InternalDestroy", first);
            CallPrivate(typeof(AsyncOperation), "InternalDestroy", first);
            CallPrivate(typeof(AsyncOperation), "InternalDestroy", new AsyncOperation());
            first = second = null;
            GC.Collect();
            GC.WaitForPendingFinalizers();
            return answer;
        }

        public static string Prefs(string what)
        {
            switch (what)
            {
            case "set": PlayerPrefs.SetInt("level", 12); PlayerPrefs.SetString("player", "Grace"); return "set";
            case "get": return PlayerPrefs.GetInt("level", 0) + " " + PlayerPrefs.GetString("player") + " " + PlayerPrefs.GetInt("player", -7) + " [" + PlayerPrefs.GetString("level") + "]";
            case "try": return CallPrivate(typeof(PlayerPrefs), "TrySetInt", null, "other", 1) + " " + CallPrivate(typeof(PlayerPrefs), "TrySetSetString", null, "other", "x");
            case "set raises": return Try(() => { PlayerPrefs.SetInt("other", 2); return null; });
            }
            return "?";
        }

        public static KyvexEngine.Object Load(string path, Type type) { return Resources.Load(path, type); }
        public static Type PartType() { return typeof(ResourcePart); }

        public static string ScriptData()
        {
            var made = new SettingsAsset();
            SettingsAsset byType = ScriptableObject.CreateInstance<SettingsAsset>();
            string answer = made.level + " " + (made.GetInstanceID() != 0) + " " + byType.level + " " + (byType.GetInstanceID() != 0) + " " + (ScriptableObject.CreateInstance((Type)null) == null) + " " + (ScriptableObject.CreateInstance("NoSuchScript") == null);
            KyvexEngine.Object.DestroyImmediate(made);
            KyvexEngine.Object.DestroyImmediate(byType);
            return answer;
        }

        static ComputeBuffer buffer;

        public static string Buffers(string what)
        {
            switch (what)
            {
            case "make": buffer = new ComputeBuffer(4, 4); return "made";
            case "10 bytes": buffer.SetData(new byte[10]); return "set";
            case "too many": buffer.SetData(new int[9]); return "set";
            case "null": CallPrivate(typeof(ComputeBuffer), "InternalSetData", buffer, null, 4); return "set";
            case "release": buffer.Release(); buffer.Dispose(); return "released";
            case "after release": return Try(() => { buffer.SetData(new int[1]); return null; });
            }
            return "?";
        }

        public static string Displays()
        {
            Display main = Display.main;
            RenderBuffer color = main.colorBuffer;
            KyvexEngine.Vector3 mouse = Display.RelativeMouseAt(new KyvexEngine.Vector3(100.7f, -3.2f, 0));
            return main.systemWidth + "x" + main.systemHeight + " " + main.renderingWidth + "x" + main.renderingHeight + " " + ((IntPtr)typeof(RenderBuffer).GetField("m_BufferPtr", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(color) != IntPtr.Zero) + " " + mouse.x + "," + mouse.y + "," + mouse.z + " " + Display.displays.Length;
        }

        public static string Ads()
        {
            Type ads = typeof(KyvexEngine.Object).Assembly.GetType("KyvexEngine.Advertisements.KyvexAdsInternal", true);
            ads.GetMethod("Init").Invoke(null, new object[] { "game", true, false, null });
            return ads.GetMethod("CanShowAds").Invoke(null, new object[] { "zone" }) + " " + ads.GetMethod("Show").Invoke(null, new object[] { "zone", null, "" });
        }
    }
}

namespace KyvexTests
{
    // Downloads as scripts make them; the header pairs go to InitWWW as they are.
    public static class DownloadCalls
    {
        static WWW www;

        public static void Start(string url) { www = new WWW(url); }

        public static void StartWithHeaders(string url, string[] headers)
        {
            www = (WWW)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(WWW));
            typeof(WWW).GetMethod("InitWWW", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(www, new object[] { url, null, headers });
        }

        public static string IsDone() { return www.isDone.ToString(); }
        public static string Bytes() { byte[] bytes = www.bytes; return bytes == null ? "null" : bytes.Length.ToString(); }
        public static Texture2D Texture() { return www.texture; }

        public static string Text()
        {
            return System.Text.Encoding.ASCII.GetString(www.bytes) + "|" + (www.error ?? "no error");
        }

        // Disposes twice, then reads every engine-backed member.
        public static string AudioClip() { return (www.audioClip == null).ToString(); }

        public static string Disposed()
        {
            www.Dispose();
            www.Dispose();
            var answers = new List<string>();
            foreach (Func<object> read in new Func<object>[] { () => www.isDone, () => www.error, () => www.bytes, () => www.responseHeadersString, () => www.texture, () => www.assetBundle })
            {
                try { read(); answers.Add("read"); }
                catch (Exception e) { answers.Add(e.GetType().Name + " '" + e.Message + "'"); }
            }
            return string.Join("; ", new HashSet<string>(answers));
        }
    }

    // Keeps the argument of its last call (static calls with a bool).
    public static class BoolRecorder
    {
        static string last = "none";

        public static void Take(bool value) { last = value.ToString(); }
        public static string Last() { return last; }
    }

    // Audio clips of downloads, as the app asks for them: from the URL's
    // type, played when done or streamed while the bytes arrive.
    public static class AudioDownloadCalls
    {
        static WWW www;

        public static void Start(string url) { www = new WWW(url); }
        public static string IsDone() { return www.isDone.ToString(); }
        public static AudioClip Clip(bool stream) { return www.GetAudioClip(false, stream); }
        // The type by its script name, as a script writes AudioType.WAV.
        public static AudioClip ClipOfType(bool stream, string type)
        {
            return www.GetAudioClip(false, stream, (AudioType)Enum.Parse(typeof(AudioType), type));
        }
    }

    // Yields a download and reports its body once it is done.
    public class DownloadProbe : MonoBehaviour
    {
        static string url;
        static WWW latest;  // the download the last fetch started

        public static void SetUrl(string value) { url = value; }
        public static string LatestIsDone() { return (latest != null && latest.isDone).ToString(); }

        void Update() { LifecycleHooks.Step(this, "Update"); }

        IEnumerator Fetch()
        {
            WWW www = latest = new WWW(url);
            LifecycleHooks.Step(this, "started");
            yield return www;
            LifecycleHooks.Step(this, "done " + www.isDone + " " + www.bytes.Length);
        }

        // Stops every coroutine of its behaviour, itself included, as soon as the download resumes it.
        IEnumerator FetchThenStopAll()
        {
            yield return latest = new WWW(url);
            StopAllCoroutines();
            LifecycleHooks.Step(this, "stopped all");
            yield return null;
            LifecycleHooks.Step(this, "resumed after the stop");
        }
    }
}
