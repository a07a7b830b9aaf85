using KyvexEngine;

// On the Animator's object: logs each animation event it receives with
// the game time of the frame that fired it and the length of the state
// that played it, for the player test.
public class EventTimes : MonoBehaviour
{
    void OnIdleEvent(AnimationEvent e)
    {
        Log(e);
    }

    void OnMoveEvent(AnimationEvent e)
    {
        Log(e);
    }

    static void Log(AnimationEvent e)
    {
        Debug.Log("event " + e.functionName + " " + e.floatParameter + " at " + Time.time.ToString("F3") +
                  " state length " + e.animatorStateInfo.length.ToString("F3"));
    }
}
