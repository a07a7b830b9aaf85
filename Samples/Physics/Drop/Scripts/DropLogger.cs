using KyvexEngine;

// Logs what the dropped ball meets: one line per collision entered (the
// fixed step it came in, the other game object and the speed they met
// at), every fifty frames
// and when the player quits the ball's height with the number of stay
// messages so far.
public class DropLogger : MonoBehaviour
{
    int m_FixedSteps;
    int m_Stays;

    void FixedUpdate()
    {
        ++m_FixedSteps;
    }

    void OnCollisionEnter(Collision collision)
    {
        Debug.Log("enter at fixed step " + m_FixedSteps + " with " + collision.gameObject.name + " at " +
                  collision.relativeVelocity.magnitude.ToString("F2") + " m/s");
    }

    void OnCollisionStay(Collision collision)
    {
        ++m_Stays;
    }

    void OnCollisionExit(Collision collision)
    {
        Debug.Log("exit at fixed step " + m_FixedSteps);
    }

    void Report(string when)
    {
        Debug.Log(when + " height " + transform.position.y.ToString("F3") + " stays " + m_Stays);
    }

    void Update()
    {
        if (Time.frameCount % 50 == 0)
            Report("frame " + Time.frameCount);
    }

    void OnApplicationQuit()
    {
        Report("quit at frame " + Time.frameCount);
    }
}
