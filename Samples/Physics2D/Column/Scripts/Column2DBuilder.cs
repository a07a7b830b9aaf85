using KyvexEngine;

// Makes the built-in plane at the origin as the floor seen, a 2D ground
// along the plane's middle line (an edge collider twenty units wide at
// y = 0), and a column of ten cubes scaled to a quarter unit, each with a
// Rigidbody2D and a BoxCollider2D at their defaults (in place of the cube's
// 3D collider, which a 2D body may not share an object with), resting
// exactly on the one below.
public class Column2DBuilder : MonoBehaviour
{
    void Start()
    {
        GameObject.CreatePrimitive(PrimitiveType.Plane);
        GameObject ground = new GameObject("Ground");
        ground.transform.localScale = new Vector3(20, 1, 1);
        ground.AddComponent<EdgeCollider2D>();
        for (int i = 0; i < 10; i++)
        {
            GameObject box = GameObject.CreatePrimitive(PrimitiveType.Cube);
            box.transform.localScale = new Vector3(0.25f, 0.25f, 0.25f);
            box.transform.position = new Vector3(0, 0.125f + 0.25f * i, 0);
            DestroyImmediate(box.GetComponent<BoxCollider>());
            box.AddComponent<Rigidbody2D>();
            box.AddComponent<BoxCollider2D>();
        }
    }
}
