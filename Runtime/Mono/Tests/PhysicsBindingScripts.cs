using System.Collections.Generic;
using System.Reflection;
using KyvexEngine;

namespace KyvexTests
{
    // Calls into the physics bindings over the scene the test built; each
    // answers a short text.
    public static class PhysicsCalls
    {
        static readonly Ray Down = new Ray(new KyvexEngine.Vector3(0, 10, 0), new KyvexEngine.Vector3(0, -1, 0));

        static string Name(Component component)
        {
            return component == null ? "null" : component.name;
        }

        // "Target" holds a disabled box at the origin: rays down before it is
        // enabled, while it is, and after it is disabled again.
        public static string Enabling()
        {
            BoxCollider box = GameObject.Find("Target").GetComponent<BoxCollider>();
            RaycastHit hit;
            string text = Physics.Raycast(Down, out hit) + " ";
            box.enabled = true;
            text += Physics.Raycast(Down, out hit) + " " + Name(hit.collider) + " " + hit.distance + " " + hit.point.y + " " +
                    hit.normal.y + " " + Name(hit.transform);
            box.enabled = false;
            text += " " + Physics.Raycast(Down, out hit) + " " + Name(hit.collider);
            return text;
        }

        // "Part" is a sphere under the body "Rig".
        public static string Attached()
        {
            Collider part = GameObject.Find("Part").GetComponent<SphereCollider>();
            RaycastHit hit;
            Physics.Raycast(new KyvexEngine.Vector3(0, 10, 5), new KyvexEngine.Vector3(0, -1, 0), out hit, 100, -1, QueryTriggerInteraction.UseGlobal);
            return Name(part.attachedRigidbody) + " " + Name(hit.collider) + " " + Name(hit.rigidbody) + " " + Name(hit.transform) +
                   " " + Name(GameObject.Find("Target").GetComponent<BoxCollider>().attachedRigidbody);
        }

        public static string Gravity()
        {
            Physics.gravity = new KyvexEngine.Vector3(0, -2, 0.5f);
            return "set";
        }

        // Rays through "Near" (layer 2, at y 3) and "Far" (at y 1).
        public static string Layers()
        {
            RaycastHit hit;
            bool byDefault = Physics.Raycast(Down, out hit);
            string text = byDefault + " " + Name(hit.collider);
            Physics.Raycast(Down, out hit, Mathf.Infinity, ~0);
            text += " " + Name(hit.collider);
            text += " all " + Physics.RaycastAll(Down, Mathf.Infinity, ~0).Length + " " + Physics.RaycastAll(Down, Mathf.Infinity, 1).Length;
            bool zero = Physics.Raycast(new KyvexEngine.Vector3(0, 10, 0), new KyvexEngine.Vector3(0, 0, 0), out hit, 100, ~0, QueryTriggerInteraction.Collide);
            text += " zero " + zero + " " + Name(hit.collider) + " " + Physics.RaycastAll(new KyvexEngine.Vector3(0, 10, 0), KyvexEngine.Vector3.zero, 100, ~0,
                                                                                           QueryTriggerInteraction.Collide).Length;
            KyvexEngine.Vector3 nan = new KyvexEngine.Vector3(float.NaN, 0, 0);
            text += " nan " + Physics.Raycast(KyvexEngine.Vector3.zero, nan, out hit, 100, ~0, QueryTriggerInteraction.Collide) + " " +
                    Name(hit.collider) + " " + Physics.RaycastAll(KyvexEngine.Vector3.zero, nan, 100, ~0, QueryTriggerInteraction.Collide).Length;
            text += " short " + Physics.Raycast(Down, out hit, 5.5f, ~0) + " " + Name(hit.collider);
            return text;
        }

        public static string SetSharedMesh(MeshCollider collider, Mesh mesh)
        {
            collider.sharedMesh = mesh;
            return "set";
        }

        // A collider gone from under its wrapper.
        public static string DestroyedCollider()
        {
            GameObject gameObject = GameObject.Find("Doomed");
            BoxCollider box = gameObject.GetComponent<BoxCollider>();
            Object.DestroyImmediate(box);
            try
            {
                box.enabled = true;
                return "no exception";
            }
            catch (System.NullReferenceException)
            {
                return "NullReferenceException";
            }
        }
    }

    // Logs the first collision it hears of: the other game object, the
    // sign of the relative velocity along x, the normal's along y, and
    // whether the first contact names this collider.
    public class CollisionLogger : MonoBehaviour
    {
        public static List<string> lines = new List<string>();

        void OnCollisionEnter(Collision collision)
        {
            ContactPoint first = collision.contacts[0];
            Collider own = GetComponent<Collider>();
            FieldInfo thisID = typeof(ContactPoint).GetField("m_ThisColliderInstanceID", BindingFlags.NonPublic | BindingFlags.Instance);
            bool namesThis = (int)thisID.GetValue(first) == own.GetInstanceID();
            lines.Add(name + " " + collision.gameObject.name + " v" + System.Math.Sign(collision.relativeVelocity.x) + " n" +
                      System.Math.Sign(first.normal.y) + " " + namesThis + " " + (collision.collider == own ? "self" : "other"));
        }

        public static string Lines()
        {
            lines.Sort();
            string text = string.Join("|", lines.ToArray());
            lines.Clear();
            return text;
        }
    }

    // Logs each collider its character controller touches: the collider's
    // game object, whether the hit names this controller, then the point's
    // height, the normal's and the move direction's y in tenths, and the
    // move length in tenths.
    public class ControllerHitLogger : MonoBehaviour
    {
        public static List<string> lines = new List<string>();

        static int Tenths(float value)
        {
            return (int)System.Math.Round(value * 10);
        }

        void OnControllerColliderHit(ControllerColliderHit hit)
        {
            lines.Add(hit.gameObject.name + " " + (hit.controller == GetComponent<CharacterController>()) + " p" + Tenths(hit.point.y) +
                      " n" + Tenths(hit.normal.y) + " d" + Tenths(hit.moveDirection.y) + " l" + Tenths(hit.moveLength));
        }

        public static string Lines()
        {
            string text = string.Join("|", lines.ToArray());
            lines.Clear();
            return text;
        }
    }
}
