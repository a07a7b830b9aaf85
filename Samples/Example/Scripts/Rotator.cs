using KyvexEngine;

// Turns its game object about the vertical axis by a fixed step each
// Update, so that every frame of a run shows the same angles.
public class Rotator : MonoBehaviour
{
    const float kDegreesPerUpdate = 15;

    void Update()
    {
        transform.Rotate(0, kDegreesPerUpdate, 0, Space.Self);
    }
}
