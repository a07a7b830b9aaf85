using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // What a 2D ray hit, as the engine writes it; all zero (collider null)
    // for a miss. The fraction is of the length cast (100000 units for an
    // infinite distance).
    [StructLayout(LayoutKind.Sequential)]
    public struct RaycastHit2D
    {
        Vector2 m_Centroid;
        Vector2 m_Point;
        Vector2 m_Normal;
        float m_Distance;
        float m_Fraction;
        Collider2D m_Collider;

        public Vector2 point { get { return m_Point; } }
        public Vector2 normal { get { return m_Normal; } }
        public float fraction { get { return m_Fraction; } }
        public Collider2D collider { get { return m_Collider; } }

        public Rigidbody2D rigidbody { get { return m_Collider != null ? m_Collider.attachedRigidbody : null; } }

        public Transform transform
        {
            get
            {
                Rigidbody2D body = rigidbody;
                if (body != null)
                    return body.transform;
                if (m_Collider != null)
                    return m_Collider.transform;
                return null;
            }
        }
    }

    // The base of the 2D colliders.
    public class Collider2D : Behaviour
    {
        // The 2D body the collider belongs to; null when it has none.
        public extern Rigidbody2D attachedRigidbody { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    public sealed class BoxCollider2D : Collider2D {}

    public sealed class CircleCollider2D : Collider2D {}

    public sealed class EdgeCollider2D : Collider2D {}

    public sealed class PolygonCollider2D : Collider2D {}

    public sealed class Rigidbody2D : Component {}

    // One point of a 2D collision, as the receiving side sees it: the normal
    // points towards it.
    [StructLayout(LayoutKind.Sequential)]
    public struct ContactPoint2D
    {
        internal Vector2 m_Point;
        internal Vector2 m_Normal;
        internal Collider2D m_Collider;
        internal Collider2D m_OtherCollider;

        public Vector2 point { get { return m_Point; } }
        public Vector2 normal { get { return m_Normal; } }
        // The other side's collider.
        public Collider2D collider { get { return m_Collider; } }
        // The receiving side's collider.
        public Collider2D otherCollider { get { return m_OtherCollider; } }
    }

    // What a 2D collision message hands a script: the other side's body and
    // collider, the contact points, the receiver's velocity relative to the
    // other side's and whether the contact was enabled (a one-way platform
    // disables it).
    [StructLayout(LayoutKind.Sequential)]
    public class Collision2D
    {
        internal Rigidbody2D m_Rigidbody;
        internal Collider2D m_Collider;
        internal ContactPoint2D[] m_Contacts;
        internal Vector2 m_RelativeVelocity;
        internal bool m_Enabled;

        public bool enabled { get { return m_Enabled; } }
        public Rigidbody2D rigidbody { get { return m_Rigidbody; } }
        public Collider2D collider { get { return m_Collider; } }
        public Transform transform { get { return m_Rigidbody != null ? m_Rigidbody.transform : m_Collider.transform; } }
        public GameObject gameObject { get { return m_Rigidbody != null ? m_Rigidbody.gameObject : m_Collider.gameObject; } }
        public ContactPoint2D[] contacts { get { return m_Contacts; } }
        public Vector2 relativeVelocity { get { return m_RelativeVelocity; } }
    }

    // The 2D physics world's rays. minDepth and maxDepth bound the z of the
    // colliders that count.
    public static class Physics2D
    {
        public const int DefaultRaycastLayers = -5;

        internal static readonly List<Rigidbody2D> s_Bodies = new List<Rigidbody2D>();

        static void Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth,
                                     ref RaycastHit2D raycastHit)
        {
            INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, distance, layerMask, minDepth, maxDepth, ref raycastHit);
        }

        // The number of hits written (0 or 1); with 0 the record is untouched.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_Raycast(ref Vector2 origin, ref Vector2 direction, float distance, int layerMask,
                                                          float minDepth, float maxDepth, ref RaycastHit2D raycastHit);

        public static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, [ParameterDefault("Mathf.Infinity")] float distance,
                                           [ParameterDefault("DefaultRaycastLayers")] int layerMask,
                                           [ParameterDefault("-Mathf.Infinity")] float minDepth,
                                           [ParameterDefault("Mathf.Infinity")] float maxDepth)
        {
            RaycastHit2D hit = new RaycastHit2D();
            Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, ref hit);
            return hit;
        }

        public static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask)
        {
            return Raycast(origin, direction, distance, layerMask, Mathf.NegativeInfinity, Mathf.Infinity);
        }

        // Every hit along the ray.
        public static RaycastHit2D[] RaycastAll(Vector2 origin, Vector2 direction, [ParameterDefault("Mathf.Infinity")] float distance,
                                                [ParameterDefault("DefaultRaycastLayers")] int layerMask)
        {
            return INTERNAL_CALL_RaycastAll(ref origin, ref direction, distance, layerMask, Mathf.NegativeInfinity, Mathf.Infinity);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit2D[] INTERNAL_CALL_RaycastAll(ref Vector2 origin, ref Vector2 direction, float distance, int layerMask,
                                                             float minDepth, float maxDepth);
    }
}
