using KyvexEngine;

// Moves its object along +x by `step` each Update until it has gone
// `distance`. The step is 0 unless the object's stored fields set it, so an
// object that moves shows that its stored fields arrived.
public class BundleDrift : MonoBehaviour
{
    public float step = 0;
    public float distance = 1;
    float m_Gone;

    void Update()
    {
        float move = Mathf.Min(step, distance - m_Gone);
        if (move <= 0)
            return;
        transform.Translate(move, 0, 0, Space.World);
        m_Gone += move;
    }
}
