using KyvexEngine;

// Logs, for the player test, the game time when the burst wakes and when
// its game object is destroyed (by the particle animator's autodestruct).
public class BurstProbe : MonoBehaviour
{
    void Awake()
    {
        Debug.Log("burst awake " + Time.time.ToString("R"));
    }

    void OnDestroy()
    {
        Debug.Log("burst destroyed " + Time.time.ToString("R") + " frame " + Time.frameCount);
    }
}
