using System.Collections;
using KyvexEngine;

// The sample's scripts: start-up methods the player runs before and after
// the first scene loads, and the behaviour of the scene's coin.
namespace KyvexSamples
{
    public static class IslandStartup
    {
        static void BeforeFirstScene()
        {
            Debug.Log("Island start-up: before the first scene loads");
        }

        static void AfterFirstScene()
        {
            Debug.Log("Island start-up: after the first scene loaded");
        }
    }

    // Spins and reports each step of its life with the value stored in the
    // scene; from Start it walks up in a coroutine. The sample ends itself:
    // after its 30th update the coin quits the application, which ends the
    // player after that frame.
    public class Coin : MonoBehaviour
    {
        const int kUpdatesBeforeQuitting = 30;

        public int m_Value;
        float m_Angle;
        int m_Updates;

        void Report(string step)
        {
            Debug.Log("Coin " + step + ": value " + m_Value);
        }

        void Awake() { Report("Awake"); }
        void OnEnable() { Report("OnEnable"); }
        void Start()
        {
            Report("Start");
            StartCoroutine(Walk());
        }

        // One step up a frame for three frames, then a wait for the end of a
        // frame and one for a two-frame rest; each line names the Update it
        // follows.
        IEnumerator Walk()
        {
            for (int step = 1; step <= 3; step++)
            {
                transform.localPosition += new Vector3(0, 1, 0);
                Log("step " + step + " at height " + transform.localPosition.y);
                yield return null;
            }
            yield return new WaitForEndOfFrame();
            Log("end of frame");
            yield return StartCoroutine(Rest(2));
            Log("rested");
        }

        IEnumerator Rest(int frames)
        {
            for (int i = 0; i < frames; i++)
                yield return null;
        }

        void Log(string what) { Debug.Log("Coin walk: " + what + " after update " + m_Updates); }

        void FixedUpdate() { Report("FixedUpdate"); }

        void Update()
        {
            m_Angle += 1.5f;
            Report("Update");
            if (++m_Updates == kUpdatesBeforeQuitting)
            {
                Report("Quit");
                Application.Quit();
            }
        }

        void LateUpdate() { Report("LateUpdate"); }
    }
}
