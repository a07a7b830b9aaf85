using KyvexEngine;

// Makes the built-in plane at the origin and a column of ten unit cubes on
// it, each with a Rigidbody at its defaults and resting exactly on the one
// below.
public class ColumnBuilder : MonoBehaviour
{
    void Start()
    {
        GameObject.CreatePrimitive(PrimitiveType.Plane);
        for (int i = 0; i < 10; i++)
        {
            GameObject box = GameObject.CreatePrimitive(PrimitiveType.Cube);
            box.transform.position = new Vector3(0, 0.5f + i, 0);
            box.AddComponent<Rigidbody>();
        }
    }
}
