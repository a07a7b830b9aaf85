using KyvexEngine;

// Logs the cube's world position each frame after the frame's animation (in
// LateUpdate), with the frame's count and delta, for the player test.
public class PositionProbe : MonoBehaviour
{
    void LateUpdate()
    {
        Vector3 p = transform.position;
        Debug.Log("cube " + Time.frameCount + " dt " + Time.deltaTime.ToString("R") + " t " + Time.time.ToString("R") + " x " + p.x.ToString("R") +
                  " y " + p.y.ToString("R") + " z " + p.z.ToString("R"));
    }
}
