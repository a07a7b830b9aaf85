using KyvexEngine;

// Moves its game object at a constant velocity (units per second), so that
// the sound it carries, or the ear on it, passes the other at a known speed.
public class Mover : MonoBehaviour
{
    public Vector3 velocity;

    void Update()
    {
        transform.position += velocity * Time.deltaTime;
    }
}
