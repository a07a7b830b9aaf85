using KyvexEngine;

// Stops the particle system on its game object in its fourth frame.
public class ParticleStopper : MonoBehaviour
{
    int frames;

    void Update()
    {
        frames += 1;
        if (frames == 4)
        {
            GetComponent<ParticleSystem>().Stop();
            Debug.Log("particles stopped");
        }
    }
}
