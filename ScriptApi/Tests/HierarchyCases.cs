using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using KyvexEngine;
using Object = KyvexEngine.Object;

namespace KyvexEngineTests
{
    public class Marker : MonoBehaviour {}
    public class SpecialMarker : Marker {}
    public class Unrelated : MonoBehaviour {}
    public abstract class Refused : MonoBehaviour {}

    public static class HierarchyFixture
    {
        // The axis and radians of the transform's last RotateAroundInternal.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float LastRotation(Transform transform, out Vector3 axis);

        // Keeps every object of the tables reachable for the process.
        static readonly List<object> s_Kept = new List<object>();

        public static GameObject Make(string name, GameObject parent = null, bool active = true)
        {
            var go = new GameObject(name);
            s_Kept.Add(go);
            s_Kept.Add(go.transform);
            if (parent != null)
                go.transform.parent = parent.transform;
            go.SetActive(active);
            return go;
        }

        public static T Add<T>(GameObject go) where T : Component
        {
            T component = go.AddComponent<T>();
            s_Kept.Add(component);
            return component;
        }
    }

    public static class LogFixture
    {
        // The entries logged since the last call, "type:text" per line
        // (0 error, 1 assert, 2 warning, 3 log).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeEntries();
    }

    public static class HierarchyCases
    {
        static string Name(Object o) { return (object)o == null ? "null" : ((Component)o).gameObject.name; }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                // root(Marker) -> a -> a1(Marker); root -> b(Special); inactive "off" -> on(Marker)
                var root = HierarchyFixture.Make("root");
                var a = HierarchyFixture.Make("a", root);
                var a1 = HierarchyFixture.Make("a1", a);
                var b = HierarchyFixture.Make("b", root);
                HierarchyFixture.Add<Marker>(a1);
                HierarchyFixture.Add<SpecialMarker>(b);
                t.Same(Name(root.GetComponentInChildren(typeof(Marker))), "a1", "children depth first in child order");
                HierarchyFixture.Add<Marker>(root);
                t.Same(Name(root.GetComponentInChildren<Marker>()), "root", "own component first");
                t.Same(Name(a.GetComponentInChildren(typeof(SpecialMarker))), "null", "a sibling's subtree is not searched");
                t.Same(Name(a1.transform.GetComponentInParent<Marker>()), "a1", "in parent starts at itself");
                t.Same(Name(a.GetComponentInParent(typeof(Marker))), "root", "in parent walks up");

                var off = HierarchyFixture.Make("off", null, false);
                var on = HierarchyFixture.Make("on", off);
                HierarchyFixture.Add<Marker>(on);
                HierarchyFixture.Add<Unrelated>(off);
                t.Same(Name(off.GetComponentInChildren(typeof(Marker))), "null", "nothing under an inactive object");
                var below = HierarchyFixture.Make("below", on);
                on.SetActive(false);
                off.SetActive(true);
                t.Same(Name(below.GetComponentInParent(typeof(Marker))), "null", "an inactive ancestor is passed over");
                t.Same(Name(below.GetComponentInParent(typeof(Unrelated))), "off", "an active ancestor above it is found");
                on.SetActive(true);

                // The fast path returns word 0 of the slot; a dead receiver gets null written, then raises.
                t.Same(Name(b.GetComponent<Marker>()), "b", "fast path finds a derived class");
                t.Same(Name(a.GetComponent<Marker>()), "null", "fast path without a match");
                t.Same(Name(b.transform.GetComponent<Transform>()), "b", "component fast path");
                var dead = HierarchyFixture.Make("dead");
                NativeFixture.Release(dead);
                t.Raises<NullReferenceException>(() => dead.GetComponent<Marker>(), "fast path on a dead receiver");
                t.Raises<ArgumentException>(() => root.GetComponent((Type)null), "null type", "Type cannot be null.");
                t.Same(HierarchyFixture.Add<Refused>(root), null, "a refused AddComponent<T> gives null");

                // The enumerator reads the live child list at every step.
                var counts = new[] { new { go = a1, steps = "F" }, new { go = root, steps = "TTFF" } };
                foreach (var row in counts)
                {
                    IEnumerator e = row.go.transform.GetEnumerator();
                    string steps = "";
                    for (int i = 0; i < row.steps.Length; i++)
                        steps += e.MoveNext() ? "T" : "F";
                    t.Same(steps, row.steps, "MoveNext of " + row.go.name);
                }
                var three = HierarchyFixture.Make("three");
                for (int i = 0; i < 3; i++)
                    HierarchyFixture.Make("child" + i, three);
                string names = "";
                foreach (Transform child in three.transform)
                    names += child.gameObject.name + " ";
                t.Same(names, "child0 child1 child2 ", "children in order");
                IEnumerator fresh = three.transform.GetEnumerator();
                t.Raises<KyvexException>(() => { var unused = fresh.Current; }, "Current before MoveNext", "Transform child out of bounds");
                t.Raises<KyvexException>(() => three.transform.GetChild(3), "GetChild past the end", "Transform child out of bounds");
                t.Raises<KyvexException>(() => three.transform.GetChild(-1), "GetChild below 0", "Transform child out of bounds");

                // Re-parenting an exact rectangle transform warns once; a plain one does not.
                LogFixture.TakeEntries();
                var rect = HierarchyFixture.Make("Rect panel");
                t.Same(LogFixture.TakeEntries(), "", "no warning for a plain transform");
                rect.transform.parent = three.transform;
                string logged = LogFixture.TakeEntries();
                t.That(logged.StartsWith("2:Parent of RectTransform is being set with parent property.") && logged.Split('\n').Length == 2, "one warning for a rectangle transform: " + logged);
                t.That(rect.transform.parent == three.transform, "the rectangle transform is re-parented");

                // Rotate about an axis: degrees to radians with the single constant.
                Vector3 axis;
                three.transform.Rotate(Vector3.up, 90, Space.World);
                t.Bits(HierarchyFixture.LastRotation(three.transform, out axis), (float)(Math.PI / 2), "radians of 90 degrees (1.5707963)");
                t.Bits(axis, Vector3.up, "world axis");
                three.transform.Rotate(Vector3.right, 45, Space.Self);
                t.Bits(HierarchyFixture.LastRotation(three.transform, out axis), 45 * 0.0174532924f, "radians of 45 degrees");
            });
        }
    }
}
