using KyvexEngine;

// Makes one of each primitive where the camera sees it: sphere, capsule and
// cylinder on the top row, cube and quad below them, the plane (turned to
// face the camera, a fifth of its size) at the bottom. On the next frame it
// casts rays at each from the camera's side, just inside and just outside its
// outline, and logs "primitive colliders: ok" when each ray inside hits that
// primitive's own collider, of the class it should have, and each ray outside
// misses; else the rays that went wrong.
public class PrimitiveShelf : MonoBehaviour
{
    struct Shape
    {
        public PrimitiveType type;
        public Vector3 place;
        public System.Type collider;
        public Vector2 inside;   // an offset from the place, within the outline
        public Vector2 outside;  // one just beyond it
    }

    static readonly Shape[] shapes =
    {
        new Shape { type = PrimitiveType.Sphere, place = new Vector3(-2, 3, 0), collider = typeof(SphereCollider),
                    inside = new Vector2(0.45f, 0), outside = new Vector2(0.55f, 0) },
        new Shape { type = PrimitiveType.Capsule, place = new Vector3(0, 3, 0), collider = typeof(CapsuleCollider),
                    inside = new Vector2(0, 0.95f), outside = new Vector2(0, 1.05f) },
        new Shape { type = PrimitiveType.Cylinder, place = new Vector3(2, 3, 0), collider = typeof(CapsuleCollider),
                    inside = new Vector2(0, 0.95f), outside = new Vector2(0, 1.05f) },
        new Shape { type = PrimitiveType.Cube, place = new Vector3(-2, 0, 0), collider = typeof(BoxCollider),
                    inside = new Vector2(0.45f, 0.45f), outside = new Vector2(0.55f, 0) },
        new Shape { type = PrimitiveType.Quad, place = new Vector3(1, 0, 0), collider = typeof(MeshCollider),
                    inside = new Vector2(0.45f, -0.45f), outside = new Vector2(0, 0.55f) },
        new Shape { type = PrimitiveType.Plane, place = new Vector3(0, -3, 0), collider = typeof(MeshCollider),
                    inside = new Vector2(0.95f, 0.95f), outside = new Vector2(1.05f, 0) },
    };

    GameObject[] made = new GameObject[shapes.Length];
    int frame;

    void Start()
    {
        for (int i = 0; i < shapes.Length; ++i)
        {
            made[i] = GameObject.CreatePrimitive(shapes[i].type);
            made[i].transform.position = shapes[i].place;
        }
        Transform plane = made[shapes.Length - 1].transform;
        plane.rotation = Quaternion.Euler(-90, 0, 0);
        plane.localScale = new Vector3(0.2f, 0.2f, 0.2f);
    }

    void Update()
    {
        if (++frame != 2)
            return;
        string failures = "";
        for (int i = 0; i < shapes.Length; ++i)
        {
            Shape shape = shapes[i];
            if (made[i].GetComponent(shape.collider) == null)
                failures += " " + made[i].name + " has no " + shape.collider.Name + ";";
            if (!Hits(shape.place, shape.inside, made[i]))
                failures += " the ray at " + made[i].name + "'s inside missed it;";
            if (Hits(shape.place, shape.outside, made[i]))
                failures += " the ray beyond " + made[i].name + "'s outline hit it;";
        }
        Debug.Log(failures.Length == 0 ? "primitive colliders: ok" : "primitive colliders:" + failures);
    }

    // A ray along +z (the camera's direction) through place + offset.
    static bool Hits(Vector3 place, Vector2 offset, GameObject target)
    {
        RaycastHit hit;
        Vector3 origin = place + new Vector3(offset.x, offset.y, -5);
        return Physics.Raycast(new Ray(origin, Vector3.forward), out hit, 10, Physics.DefaultRaycastLayers) &&
               hit.collider.gameObject == target;
    }
}
