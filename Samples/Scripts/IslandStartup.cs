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

    // Spins and reports each step of its life with the value stored in the scene.
    public class Coin : MonoBehaviour
    {
        public int m_Value;
        float m_Angle;

        void Report(string step)
        {
            Debug.Log("Coin " + step + ": value " + m_Value);
        }

        void Awake() { Report("Awake"); }
        void OnEnable() { Report("OnEnable"); }
        void Start() { Report("Start"); }
        void FixedUpdate() { Report("FixedUpdate"); }

        void Update()
        {
            m_Angle += 1.5f;
            Report("Update");
        }

        void LateUpdate() { Report("LateUpdate"); }
    }
}
