using System.Runtime.CompilerServices;

// The application's script-facing state and events.
namespace KyvexEngine
{
    // The kinds of log message, in the engine log's numbering.
    public enum LogType
    {
        Error = 0,
        Assert = 1,
        Warning = 2,
        Log = 3,
        Exception = 4
    }

    // What RequestUserAuthorization asks for; both may be combined.
    public enum UserAuthorization
    {
        WebCam = 1,
        Microphone = 2
    }

    public enum RuntimePlatform
    {
        IPhonePlayer = 8
    }

    // Quitting, levels, folders, versions and platform facts. Main thread only.
    public sealed class Application
    {
        // The player ends after the current frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Quit();

        public static extern int loadedLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string loadedLevelName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int levelCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Completes by the next frame.
        public static void LoadLevel(int index) { LoadLevelAsync(null, index, false, true); }
        public static void LoadLevel(string name) { LoadLevelAsync(name, -1, false, true); }
        // Loads the level on top of those loaded; completes by the next frame.
        public static void LoadLevelAdditive(int index) { LoadLevelAsync(null, index, true, true); }
        public static void LoadLevelAdditive(string name) { LoadLevelAsync(name, -1, true, true); }
        // Null (logged) for a level neither in the build nor in a loaded bundle.
        public static AsyncOperation LoadLevelAsync(string levelName) { return LoadLevelAsync(levelName, -1, false, false); }
        public static AsyncOperation LoadLevelAsync(int index) { return LoadLevelAsync(null, index, false, false); }

        // index -1 loads by name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern AsyncOperation LoadLevelAsync(string monoLevelName, int index, bool additive, bool mustCompleteNextFrame);

        public static extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isEditor { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isWebPlayer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern RuntimePlatform platform { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Turning it on resumes a paused player.
        public static extern bool runInBackground { [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // False in batch mode and automated runs.
        public static extern bool isHumanControllingUs { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string dataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string persistentDataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string kyvexVersion { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string version { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string bundleIdentifier { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int installMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int sandboxType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string cloudProjectId { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Asks the user for camera and microphone access; while an earlier
        // request is pending the operation holds nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation RequestUserAuthorization(UserAuthorization mode);

        // A log message with its stack trace.
        public delegate void LogCallback(string condition, string stackTrace, LogType type);

        // Application notifications (the analytics client subscribes).
        internal static ApplicationNotification s_ApplicationNotification;
        // The two log handler slots: one run on the main thread only, one on
        // every thread (it must be safe to run beside the scripts).
        static LogCallback s_LogCallbackHandler;
        static volatile LogCallback s_LogCallbackHandlerThreaded;

        // Called by the engine for each log message, on whichever thread logged it.
        static void CallLogCallback(string logString, string stackTrace, LogType type, bool invokedOnMainThread)
        {
            if (invokedOnMainThread)
            {
                LogCallback handler = s_LogCallbackHandler;
                if (handler != null)
                    handler(logString, stackTrace, type);
            }
            LogCallback threaded = s_LogCallbackHandlerThreaded;
            if (threaded != null)
                threaded(logString, stackTrace, type);
        }
    }
}
