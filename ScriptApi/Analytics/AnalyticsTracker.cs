namespace KyvexEngine.Analytics
{
    // The hidden component that hands the engine's messages to the service:
    // user activity (at most one a frame: the first touch beginning, or a
    // mouse press where a mouse is used), level loads, pause and resume, and
    // quit. Its game object survives scene loads and lives until the process
    // ends.
    public sealed class AnalyticsTracker : MonoBehaviour
    {
        GameObject m_GameObject;
        IAnalyticsLifecycle m_Service;
        bool m_UseMouse;

        public static void Create(IDeviceInfo deviceInfo, IAnalyticsLifecycle service)
        {
            var gameObject = new GameObject(AnalyticsTexts.TrackerObjectName);
            gameObject.hideFlags = HideFlags.HideAndDontSave;
            var tracker = gameObject.AddComponent<AnalyticsTracker>();
            DontDestroyOnLoad(gameObject);
            tracker.m_UseMouse = deviceInfo.IsWebPlayer || deviceInfo.IsEditor;
            tracker.hideFlags = HideFlags.HideInHierarchy | HideFlags.HideInInspector;
            tracker.m_GameObject = gameObject;
            tracker.m_Service = service;
        }

        public GameObject TrackedObject { get { return m_GameObject; } }

        // A frame's touches count as one activity when the first one began in it.
        public static bool FirstTouchBegan(Touch[] touches)
        {
            return touches != null && touches.Length > 0 && touches[0].phase == TouchPhase.Began;
        }

        void Update()
        {
            if (m_Service == null)
                return;
            bool activity = m_UseMouse ? Input.GetMouseButtonDown(0) : Input.touchCount > 0 && FirstTouchBegan(Input.touches);
            if (activity)
                m_Service.UserActivity();
        }

        void OnLevelWasLoaded(int level)
        {
            if (m_Service != null)
                m_Service.LevelLoaded(level);
        }

        void OnApplicationPause(bool paused)
        {
            if (m_Service == null)
                return;
            if (paused)
                m_Service.Pause();
            else
                m_Service.Resume();
        }

        void OnApplicationQuit()
        {
            if (m_Service != null)
                m_Service.Quit();
        }
    }
}
