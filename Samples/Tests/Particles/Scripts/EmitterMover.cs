using KyvexEngine;

// Carries its game object to the right at 3 units a second.
public class EmitterMover : MonoBehaviour
{
    void Update()
    {
        transform.position = transform.position + new Vector3(3f * Time.deltaTime, 0f, 0f);
    }
}
