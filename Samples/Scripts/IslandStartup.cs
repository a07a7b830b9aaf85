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

    public class Coin : MonoBehaviour
    {
        float m_Angle;

        void Update()
        {
            m_Angle += 1.5f;
        }
    }
}
