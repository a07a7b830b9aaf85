using System.Collections.Generic;
using System.Reflection;
using KyvexEngine;

namespace KyvexTests
{
    // Logs the 2D collision and trigger messages its game object receives:
    // receiver, message, the other side and, for collision Enter and Exit,
    // what the Collision2D carries. Lines() answers the distinct lines in
    // order, an Enter or Exit line received n > 1 times marked "xn" (Stay
    // lines only say that they came, and whether the contact was enabled).
    public class Collision2DLogger : MonoBehaviour
    {
        static readonly Dictionary<string, int> counts = new Dictionary<string, int>();
        // When set, a collision Enter disables the other side's collider.
        public static bool disableOtherOnEnter;
        // When set, a collision Enter tries to destroy the other side's collider at once.
        public static bool destroyOtherOnEnter;

        static string Name(Component component)
        {
            return component == null ? "null" : component.name;
        }

        static int Sign(float value)
        {
            return value > 0.01f ? 1 : value < -0.01f ? -1 : 0;
        }

        static void Add(string line, bool counted)
        {
            int count;
            counts.TryGetValue(line, out count);
            counts[line] = counted ? count + 1 : 1;
        }

        void Log(string message, Collision2D collision)
        {
            string text = name + " " + message + " " + Name(collision.collider) + " rb:" + Name(collision.rigidbody);
            if (collision.contacts.Length > 0)
                text += " n" + Sign(collision.contacts[0].normal.y) + " own:" + Name(collision.contacts[0].otherCollider);
            Add(text + " p" + collision.contacts.Length + " v" + Sign(collision.relativeVelocity.y) + " " + collision.enabled, true);
        }

        void OnCollisionEnter2D(Collision2D collision)
        {
            Log("Enter", collision);
            if (disableOtherOnEnter)
                collision.collider.enabled = false;
            if (destroyOtherOnEnter)
            {
                Object.DestroyImmediate(collision.collider);
                Add(name + " destroyed:" + (collision.collider == null), true);
            }
        }

        void OnCollisionStay2D(Collision2D collision) { Add(name + " Stay " + Name(collision.collider) + " " + collision.enabled, false); }
        void OnCollisionExit2D(Collision2D collision) { Log("Exit", collision); }
        void OnTriggerEnter2D(Collider2D other) { Add(name + " TriggerEnter " + Name(other), true); }
        void OnTriggerStay2D(Collider2D other) { Add(name + " TriggerStay " + Name(other), false); }
        void OnTriggerExit2D(Collider2D other) { Add(name + " TriggerExit " + Name(other), true); }

        public static string Lines()
        {
            List<string> lines = new List<string>();
            foreach (KeyValuePair<string, int> entry in counts)
                lines.Add(entry.Value > 1 ? entry.Key + " x" + entry.Value : entry.Key);
            lines.Sort(System.StringComparer.Ordinal);
            string text = string.Join("|", lines.ToArray());
            counts.Clear();
            disableOtherOnEnter = false;
            destroyOtherOnEnter = false;
            return text;
        }

        public static string DisableOtherOnEnter()
        {
            disableOtherOnEnter = true;
            return "";
        }

        public static string DestroyOtherOnEnter()
        {
            destroyOtherOnEnter = true;
            return "";
        }
    }

    // Calls into the 2D query bindings over the scene the test built.
    public static class Physics2DCalls
    {
        static string Name(Component component)
        {
            return component == null ? "null" : component.name;
        }

        static string Hit(RaycastHit2D hit)
        {
            return Name(hit.collider) + "@" + hit.fraction + " n(" + hit.normal.x + "," + hit.normal.y + ")";
        }

        static string All(RaycastHit2D[] hits)
        {
            if (hits == null)
                return "null";
            string text = "[" + hits.Length + "]";
            foreach (RaycastHit2D hit in hits)
                text += " " + Hit(hit);
            return text;
        }

        // A box "Inside" around the origin, "Beyond" at x 5, a sensor "Zone" at x 8, "Deep" at z 10.
        public static string Rays()
        {
            Vector2 right = new Vector2(1, 0);
            string text = "closest " + Hit(Physics2D.Raycast(Vector2.zero, right, 20, -1));
            text += " | all " + All(Physics2D.RaycastAll(Vector2.zero, right, 20, -1));
            text += " | zero " + All(Physics2D.RaycastAll(Vector2.zero, Vector2.zero, 20, -1));
            text += " | infinite " + Hit(Physics2D.Raycast(new Vector2(-3, 0), right, Mathf.Infinity, -1));
            text += " | depth " + Hit(Physics2D.Raycast(new Vector2(2, 0), right, 20, -1, 5, -5)) + " " +
                    Hit(Physics2D.Raycast(new Vector2(9, 0), right, 20, -1, 5, 15));
            text += " | none " + All(Physics2D.RaycastAll(new Vector2(0, 50), right, 20, -1));
            text += " | miss " + Hit(Physics2D.Raycast(new Vector2(0, 50), right, 20, -1));
            return text;
        }

        public static string Attached()
        {
            Collider2D part = GameObject.Find("Part").GetComponent<Collider2D>();
            Collider2D ground = GameObject.Find("Ground").GetComponent<Collider2D>();
            RaycastHit2D hit = Physics2D.Raycast(new Vector2(0, 10), new Vector2(0, -1), 20, -1);
            return Name(part.attachedRigidbody) + " " + Name(ground.attachedRigidbody) + " " + Name(hit.collider) + " " +
                   Name(hit.rigidbody) + " " + Name(hit.transform);
        }

        public static string DestroyedCollider()
        {
            Collider2D doomed = GameObject.Find("Doomed").GetComponent<Collider2D>();
            Object.DestroyImmediate(doomed);
            try
            {
                Rigidbody2D body = doomed.attachedRigidbody;
                return "no exception " + Name(body);
            }
            catch (System.NullReferenceException)
            {
                return "NullReferenceException";
            }
        }

        // The camera looks down -z from z -10 at "Front" (z 0) and "Back" (z 5).
        public static string CameraRay()
        {
            Camera camera = GameObject.Find("Camera").GetComponent<Camera>();
            MethodInfo cast = typeof(Camera).GetMethod("RaycastTry2D", BindingFlags.NonPublic | BindingFlags.Instance);
            GameObject hit = (GameObject)cast.Invoke(camera, new object[] {new Ray(new KyvexEngine.Vector3(0, 0, -10), new KyvexEngine.Vector3(0, 0, 1)), 100.0f, -1});
            GameObject parallel = (GameObject)cast.Invoke(camera, new object[] {new Ray(new KyvexEngine.Vector3(0, 0, -10), new KyvexEngine.Vector3(1, 0, 0)), 100.0f, -1});
            return (hit == null ? "null" : hit.name) + " " + (parallel == null ? "null" : parallel.name);
        }
    }
}
