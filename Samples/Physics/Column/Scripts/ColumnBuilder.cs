using KyvexEngine;

// Makes the built-in plane at the origin and a column of unit cubes on it
// (boxes of them, 10 unless the scene says otherwise), each with a
// Rigidbody at its defaults and resting exactly on the one below.
public class ColumnBuilder : MonoBehaviour
{
    public int boxes = 10;

    void Start()
    {
        GameObject.CreatePrimitive(PrimitiveType.Plane);
        for (int i = 0; i < boxes; i++)
        {
            GameObject box = GameObject.CreatePrimitive(PrimitiveType.Cube);
            box.transform.position = new Vector3(0, 0.5f + i, 0);
            box.AddComponent<Rigidbody>();
        }
    }
}
