using KyvexEngine;

// Logs the cube's world position each frame after the frame's animation (in
// LateUpdate), by the name of the Animator's object above it, with the
// frame's count and delta, for the player test.
public class BlendProbe : MonoBehaviour
{
    void LateUpdate()
    {
        Vector3 p = transform.position;
        Debug.Log("cube " + transform.parent.gameObject.name + " " + Time.frameCount + " dt " + Time.deltaTime.ToString("R") +
                  " x " + p.x.ToString("R") + " y " + p.y.ToString("R"));
    }
}
