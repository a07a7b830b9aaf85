using KyvexEngine;

// On the Animator's object: logs each animation event it receives with
// the game time of the frame that fired it, for the player test.
public class EventTimes : MonoBehaviour
{
    void OnIdleEvent(float value)
    {
        Debug.Log("event OnIdleEvent " + value + " at " + Time.time.ToString("F3"));
    }

    void OnMoveEvent(float value)
    {
        Debug.Log("event OnMoveEvent " + value + " at " + Time.time.ToString("F3"));
    }
}
