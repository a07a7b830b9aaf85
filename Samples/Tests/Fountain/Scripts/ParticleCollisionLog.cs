using KyvexEngine;

// Logs every particle collision message its game object receives, with the
// frame it arrived in and the other game object.
public class ParticleCollisionLog : MonoBehaviour
{
    void OnParticleCollision(GameObject other)
    {
        Debug.Log("OnParticleCollision frame " + Time.frameCount + " " + name + " from " + other.name);
    }
}
