using System;
using KyvexEngine;

namespace KyvexApp
{
    // Collects the script runtime's garbage every 30 frames, across scene
    // loads. Instance is the newest ticker. Main thread only.
    public class GcTicker : MonoBehaviour
    {
        public const int Period = 30;   // frames
        public static GcTicker Instance;

        public static bool CollectsOn(int frame) { return frame % Period == 0; }

        void Awake()
        {
            Instance = this;
            DontDestroyOnLoad(gameObject);
        }

        void Update()
        {
            if (!CollectsOn(Time.frameCount))
                return;
            GC.Collect();
            DebugConsole.Log(AppTexts.LogGarbageCollected);
        }
    }
}
