using KyvexEngine;

// Logs the 2D collisions its body enters and leaves ("OnCollisionEnter2D
// Box1 Ground") and notes every collision message for the recorder's hash.
public class Contact2DLogger : MonoBehaviour
{
    void OnCollisionEnter2D(Collision2D collision)
    {
        Debug.Log("OnCollisionEnter2D " + name + " " + collision.collider.name + " at step " + Rest2DRecorder.fixedStep);
        Rest2DRecorder.Note("OnCollisionEnter2D", this, collision);
    }

    void OnCollisionStay2D(Collision2D collision)
    {
        Rest2DRecorder.Note("OnCollisionStay2D", this, collision);
    }

    void OnCollisionExit2D(Collision2D collision)
    {
        Debug.Log("OnCollisionExit2D " + name + " " + collision.collider.name + " at step " + Rest2DRecorder.fixedStep);
        Rest2DRecorder.Note("OnCollisionExit2D", this, collision);
    }
}
