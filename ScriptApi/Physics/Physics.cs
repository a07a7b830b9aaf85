using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // Whether a query hits trigger colliders: as the physics settings say,
    // never, or always.
    public enum QueryTriggerInteraction
    {
        UseGlobal = 0,
        Ignore = 1,
        Collide = 2
    }

    // What a ray hit, as the engine writes it: the point and normal, the hit
    // triangle of a mesh collider's mesh (-1 for other shapes), the distance
    // from the origin, the position in the hit triangle and the collider.
    [StructLayout(LayoutKind.Sequential)]
    public struct RaycastHit
    {
        Vector3 m_Point;
        Vector3 m_Normal;
        int m_FaceID;
        float m_Distance;
        Vector2 m_UV;
        Collider m_Collider;

        public Vector3 point { get { return m_Point; } }
        public Vector3 normal { get { return m_Normal; } }
        public float distance { get { return m_Distance; } }
        public Collider collider { get { return m_Collider; } }

        // The body of the hit collider; null when it has none or is gone.
        public Rigidbody rigidbody { get { return m_Collider != null ? m_Collider.attachedRigidbody : null; } }

        // The hit body's transform, else the hit collider's; null when both are gone.
        public Transform transform
        {
            get
            {
                Rigidbody body = rigidbody;
                if (body != null)
                    return body.transform;
                if (m_Collider != null)
                    return m_Collider.transform;
                return null;
            }
        }
    }

    // The 3D physics world: gravity and rays.
    public static class Physics
    {
        // Every layer but "Ignore Raycast" (2).
        public const int DefaultRaycastLayers = -5;

        public static Vector3 gravity { set { INTERNAL_set_gravity(ref value); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_gravity(ref Vector3 value);

        static bool Internal_Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, float maxDistance, int layerMask,
                                     QueryTriggerInteraction queryTriggerInteraction)
        {
            return INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, out hitInfo, maxDistance, layerMask, queryTriggerInteraction);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_Raycast(ref Vector3 origin, ref Vector3 direction, out RaycastHit hitInfo, float maxDistance,
                                                          int layerMask, QueryTriggerInteraction queryTriggerInteraction);

        // The closest hit along the ray within maxDistance on the layers of layerMask.
        public static bool Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, [ParameterDefault("Mathf.Infinity")] float maxDistance,
                                   [ParameterDefault("DefaultRaycastLayers")] int layerMask,
                                   [ParameterDefault("QueryTriggerInteraction.UseGlobal")] QueryTriggerInteraction queryTriggerInteraction)
        {
            return Internal_Raycast(origin, direction, out hitInfo, maxDistance, layerMask, queryTriggerInteraction);
        }

        public static bool Raycast(Ray ray, out RaycastHit hitInfo, [ParameterDefault("Mathf.Infinity")] float maxDistance,
                                   [ParameterDefault("DefaultRaycastLayers")] int layerMask,
                                   [ParameterDefault("QueryTriggerInteraction.UseGlobal")] QueryTriggerInteraction queryTriggerInteraction)
        {
            return Internal_Raycast(ray.origin, ray.direction, out hitInfo, maxDistance, layerMask, queryTriggerInteraction);
        }

        public static bool Raycast(Ray ray, out RaycastHit hitInfo, float maxDistance, int layerMask)
        {
            return Raycast(ray, out hitInfo, maxDistance, layerMask, QueryTriggerInteraction.UseGlobal);
        }

        public static bool Raycast(Ray ray, out RaycastHit hitInfo)
        {
            return Raycast(ray, out hitInfo, Mathf.Infinity, DefaultRaycastLayers, QueryTriggerInteraction.UseGlobal);
        }

        // Every hit along the ray, in no particular order.
        public static RaycastHit[] RaycastAll(Vector3 origin, Vector3 direction, [ParameterDefault("Mathf.Infinity")] float maxDistance,
                                              [ParameterDefault("DefaultRaycastLayers")] int layerMask,
                                              [ParameterDefault("QueryTriggerInteraction.UseGlobal")] QueryTriggerInteraction queryTriggerInteraction)
        {
            return INTERNAL_CALL_RaycastAll(ref origin, ref direction, maxDistance, layerMask, queryTriggerInteraction);
        }

        public static RaycastHit[] RaycastAll(Ray ray, [ParameterDefault("Mathf.Infinity")] float maxDistance,
                                              [ParameterDefault("DefaultRaycastLayers")] int layerMask,
                                              [ParameterDefault("QueryTriggerInteraction.UseGlobal")] QueryTriggerInteraction queryTriggerInteraction)
        {
            return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, queryTriggerInteraction);
        }

        public static RaycastHit[] RaycastAll(Ray ray, float maxDistance, int layerMask)
        {
            return RaycastAll(ray, maxDistance, layerMask, QueryTriggerInteraction.UseGlobal);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit[] INTERNAL_CALL_RaycastAll(ref Vector3 origin, ref Vector3 direction, float maxDistance, int layerMask,
                                                           QueryTriggerInteraction queryTriggerInteraction);
    }
}
