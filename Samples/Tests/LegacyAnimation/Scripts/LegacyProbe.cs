using KyvexEngine;

// Logs what the legacy animation of its cube does, for the player test:
// the game time at load, the time and x at frames 15 and 45 (after the
// frame's animation, in LateUpdate), every hit of the clip's event, and
// the time of the last frame at quit.
public class LegacyProbe : MonoBehaviour
{
    float m_Last;

    void Awake()
    {
        Debug.Log("start " + Time.time.ToString("R"));
    }

    void OnHit(float value)
    {
        Debug.Log("hit " + value);
    }

    void LateUpdate()
    {
        m_Last = Time.time;
        int frame = Time.frameCount;
        if (frame == 15 || frame == 45)
            Debug.Log("frame " + frame + " time " + Time.time.ToString("R") + " x " + transform.position.x.ToString("R"));
    }

    void OnApplicationQuit()
    {
        Debug.Log("last " + m_Last.ToString("R"));
    }
}
