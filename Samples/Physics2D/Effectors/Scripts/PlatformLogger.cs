using KyvexEngine;

// Logs the first collision message with the one-way platform that comes
// while the contact is disabled (the body passing through from below) and
// the first with it enabled (the body landing on top).
public class PlatformLogger : MonoBehaviour
{
    bool m_SawDisabled, m_SawEnabled;

    void Note(Collision2D collision)
    {
        if (collision.collider.name != "Platform")
            return;
        if (!collision.enabled && !m_SawDisabled)
        {
            m_SawDisabled = true;
            Debug.Log(name + " passes the platform with the contact disabled at step " + Effectors2DRecorder.fixedStep);
        }
        if (collision.enabled && !m_SawEnabled)
        {
            m_SawEnabled = true;
            Debug.Log(name + " touches the platform with the contact enabled at step " + Effectors2DRecorder.fixedStep);
        }
    }

    void OnCollisionEnter2D(Collision2D collision) { Note(collision); }
    void OnCollisionStay2D(Collision2D collision) { Note(collision); }
}
