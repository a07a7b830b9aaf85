using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using KyvexEngine;

namespace KyvexTests
{
    public interface IScenePart { }
    public interface IOtherPart { }

    // A script component that records its OnDisable calls.
    public class ScenePart : MonoBehaviour, IScenePart
    {
        public static List<string> Disabled = new List<string>();
        void OnDisable() { Disabled.Add(gameObject.name); }
    }

    public class OtherPart : IOtherPart, IScenePart { }
    public class LaterPart : ScenePart { }
    public class ExtraPart : MonoBehaviour { }
    // A game object carries one of these at most, subclasses included.
    [SingleInstance]
    public class OnlyPart : MonoBehaviour { }
    public class LaterOnlyPart : OnlyPart { }

    // A script data object; counts its constructor runs.
    public class SceneNotes : ScriptableObject
    {
        public static int Constructed;
        public int pages = 7;
        public SceneNotes() { Constructed++; }
    }

    // Calls into the scene-object bindings; each answers a short text, an
    // exception as "Type 'message'".
    public static class SceneCalls
    {
        static readonly Type[] BoundClasses = { typeof(KyvexEngine.Object), typeof(GameObject), typeof(Component), typeof(KyvexEngine.Transform), typeof(RectTransform),
                                                 typeof(KyvexEngine.Vector3), typeof(Quaternion), typeof(Matrix4x4), typeof(Bounds) };

        // "KyvexEngine.Class::Member" of every natively implemented member, one a line.
        public static string NativeMembers()
        {
            var names = new SortedSet<string>();
            foreach (Type t in BoundClasses)
                foreach (MethodInfo m in t.GetMethods(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static | BindingFlags.DeclaredOnly))
                    if ((m.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        names.Add(t.FullName + "::" + m.Name);
            return string.Join("\n", names);
        }

        static string Described(ScriptableObject made)
        {
            if (made == null)
                return "null";
            return made.GetType().Name + " id " + (made.GetInstanceID() != 0 ? "set" : "0") + " pages " + ((SceneNotes)made).pages;
        }

        // Scriptable objects by name (a script component's class refused), by
        // type and by type argument, then how many are found; all are
        // destroyed again. (`new` and unknown names: ServiceBindingScripts.)
        public static string ScriptableObjects()
        {
            SceneNotes.Constructed = 0;
            var made = new List<ScriptableObject> {
                ScriptableObject.CreateInstance("SceneNotes"), ScriptableObject.CreateInstance("ScenePart"),
                ScriptableObject.CreateInstance(typeof(SceneNotes)), ScriptableObject.CreateInstance((Type)null),
                ScriptableObject.CreateInstance<SceneNotes>() };
            var parts = new List<string>();
            foreach (ScriptableObject o in made)
                parts.Add(Described(o));
            parts.Add("constructed " + SceneNotes.Constructed);
            parts.Add("found " + KyvexEngine.Object.FindObjectsOfType(typeof(SceneNotes)).Length);
            foreach (ScriptableObject o in made)
                if (o != null)
                    KyvexEngine.Object.DestroyImmediate(o);
            return string.Join("; ", parts);
        }

        public static string Try(Func<object> call)
        {
            try
            {
                object result = call();
                return result == null ? "null" : result.ToString();
            }
            catch (Exception e)
            {
                return e.GetType().Name + " '" + e.Message + "'";
            }
        }

        static GameObject Make(string name, GameObject parent = null)
        {
            var go = new GameObject(name);
            if (parent != null)
                go.transform.SetParent(parent.transform, false);
            return go;
        }

        public static string Raised(string what)
        {
            GameObject go = Make("Raiser");
            try
            {
                switch (what)
                {
                case "tag null": return Try(() => GameObject.FindGameObjectWithTag(null));
                case "tag unknown": return Try(() => GameObject.FindGameObjectWithTag("Nope"));
                case "child -1": return Try(() => go.transform.GetChild(-1));
                case "child count": return Try(() => go.transform.GetChild(go.transform.childCount));
                case "null type": return Try(() => go.GetComponent((Type)null));
                case "layer 32": go.layer = 32; return go.layer.ToString();
                case "add invalid": return Try(() => go.AddComponent((Type)null));
                case "add non-engine": return Try(() => go.AddComponent(typeof(OtherPart)));
                case "find non-engine": return Try(() => KyvexEngine.Object.FindObjectOfType(typeof(string)));
                case "find none alive": return Try(() => KyvexEngine.Object.FindObjectOfType(typeof(LaterOnlyPart)));
                case "dead wrapper":
                {
                    GameObject gone = Make("Gone"), alsoGone = Make("Also gone");
                    KyvexEngine.Object.DestroyImmediate(gone);
                    KyvexEngine.Object.DestroyImmediate(alsoGone);
                    return (gone == null) + " " + (bool)gone + " " + gone.GetInstanceID() + " " + gone + " " + (gone == alsoGone) + " " +
                           gone.Equals("text") + " " + Try(() => gone.name);
                }
                case "is child of null": return Try(() => go.transform.IsChildOf(null));
                case "primitive 6": return Try(() => GameObject.CreatePrimitive((PrimitiveType)6));
                case "keep null": KyvexEngine.Object.DontDestroyOnLoad(null); return "kept";
                case "destroy allowing assets":
                {
                    var doomed = new GameObject("Doomed");
                    KyvexEngine.Object.DestroyImmediate(doomed, true);
                    return doomed == null ? "destroyed" : "alive";
                }
                case "add second transform": return Try(() => go.AddComponent<KyvexEngine.Transform>());
                case "add single twice": go.AddComponent<OnlyPart>(); return Try(() => go.AddComponent<OnlyPart>());
                case "add single beside subclass": go.AddComponent<LaterOnlyPart>(); return Try(() => go.AddComponent<OnlyPart>());
                case "engine text": return go.AddComponent<Camera>().ToString();
                case "instantiate posed":
                {
                    var clone = (GameObject)KyvexEngine.Object.Instantiate(go, new KyvexEngine.Vector3(1, 2, 3), Quaternion.Euler(0, 90, 0));
                    string text = clone.name + " at " + clone.transform.position + " facing " + clone.transform.forward;
                    KyvexEngine.Object.DestroyImmediate(clone);
                    return text;
                }
                }
                return "?";
            }
            finally
            {
                KyvexEngine.Object.DestroyImmediate(go);
            }
        }

        // root(ScenePart) / a(inactive, ScenePart) / b(ScenePart); root / c(ScenePart)
        public static string Searches()
        {
            GameObject root = Make("root"), a = Make("a", root), b = Make("b", a), c = Make("c", root);
            foreach (GameObject go in new[] { root, a, b, c })
                go.AddComponent<ScenePart>();
            a.SetActive(false);
            var parts = new List<string>();
            try
            {
                parts.Add("first child " + b.transform.parent.parent.GetComponentInChildren<ScenePart>().name);
                var inactiveFirst = root.GetComponentsInChildren<ScenePart>(true);
                parts.Add("all children " + Names(inactiveFirst));
                parts.Add("active children " + Names(root.GetComponentsInChildren<ScenePart>()));
                var up = new List<ScenePart>();
                b.GetComponentsInParent<ScenePart>(false, up);
                parts.Add("parents of b " + Names(up.ToArray()));
                parts.Add("components " + root.GetComponents<Component>().Length);
                parts.Add("interface " + Names(root.GetComponentsInChildren<IScenePart>(true)));

                var list = new List<Component>();
                for (int i = 0; i < 20; ++i)
                    list.Add(root.transform);
                int version = ListVersion(list);
                root.GetComponentsInChildren<Component>(false, list);
                int nulls = 0;
                foreach (Component item in ListItems(list))
                    nulls += item == null ? 1 : 0;
                parts.Add("list " + list.Count + " nulls " + nulls + " version +" + (ListVersion(list) - version));

                var typed = new List<IScenePart>();
                root.GetComponentsInChildren<IScenePart>(true, typed);
                typed.Add(new OtherPart());
                parts.Add("interface list " + typed.Count);

                // Ten stale entries, two matches (the part and the transform derive from Component).
                var own = new List<Component>();
                for (int i = 0; i < 10; ++i)
                    own.Add(c.transform);
                c.GetComponent<ScenePart>().GetComponents<Component>(own);
                int stale = 0;
                foreach (Component item in ListItems(own))
                    stale += item == null ? 0 : 1;
                parts.Add("own list " + own.Count + " filled " + stale);
                parts.Add("delegated type " + Try(() => root.GetComponent(new System.Reflection.TypeDelegator(typeof(ScenePart)))));
                // Under the inactive "a" nothing counts, though b is active itself.
                a.AddComponent<OnlyPart>();
                parts.Add("under inactive " + Try(() => a.GetComponentInChildren<ScenePart>()));
                parts.Add("inactive ancestor " + Try(() => b.GetComponentInParent<OnlyPart>()));
            }
            finally
            {
                KyvexEngine.Object.DestroyImmediate(root);
            }
            return string.Join("; ", parts);
        }

        static string Names<T>(T[] found)
        {
            var names = new List<string>();
            foreach (T t in found)
                names.Add(((Component)(object)t).name);
            return string.Join(",", names);
        }

        static int ListVersion<T>(List<T> list)
        {
            return (int)typeof(List<T>).GetField("_version", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(list);
        }

        static T[] ListItems<T>(List<T> list)
        {
            return (T[])typeof(List<T>).GetField("_items", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(list);
        }

        public static string Texts()
        {
            GameObject go = Make(null);
            go.AddComponent<ScenePart>();
            var parts = new List<string>();
            try
            {
                parts.Add(go.name);
                parts.Add(go.transform.ToString());
                parts.Add(go.GetComponent<ScenePart>().ToString());
                parts.Add(Try(() => GameObject.Find("/")));
                parts.Add(Try(() => GameObject.Find("")));
                parts.Add(GameObject.Find("New Game Object") == go ? "found" : "not found");
            }
            finally
            {
                KyvexEngine.Object.DestroyImmediate(go);
            }
            parts.Add(Try(() => go.transform));
            parts.Add(Try(() => go.GetComponent<KyvexEngine.Transform>()));
            parts.Add(go.ToString());  // a dead wrapper describes itself as null
            return string.Join("; ", parts);
        }

        public static string Hierarchy()
        {
            GameObject root = Make("root"), a = Make("a", root), b = Make("b", a);
            a.SetActive(false);
            var parts = new List<string>();
            try
            {
                Transform t = root.transform;
                parts.Add(t.Find("") == t ? "self" : "other");
                parts.Add(a.transform.Find("..") == t ? "parent" : "other");
                parts.Add(t.Find("a/b") == b.transform ? "through inactive" : "missed");
                parts.Add(b.transform.IsChildOf(root.transform) + "," + b.transform.IsChildOf(b.transform));

                t.rotation = new KyvexEngine.Quaternion(0, 0, 0, 0);
                parts.Add(Text(t.localRotation));

                root.transform.position = new KyvexEngine.Vector3(1, 2, 3);
                a.transform.localPosition = new KyvexEngine.Vector3(5, 0, 0);
                a.transform.SetParent(null, false);
                parts.Add("local kept " + Text(a.transform.position));
                a.transform.SetParent(root.transform, false);
                a.transform.SetParent(null, true);
                parts.Add("world kept " + Text(a.transform.position));
                a.transform.SetParent(root.transform, false);

                root.transform.SetParent(b.transform, true);
                parts.Add("cycle " + (root.transform.parent == null ? "refused" : "made"));

                a.transform.localRotation = Quaternion.Euler(0, 90, 0);
                a.transform.Rotate(KyvexEngine.Vector3.zero, 45, Space.World);  // a zero axis turns nothing
                parts.Add("zero axis " + (a.transform.localRotation == Quaternion.Euler(0, 90, 0) ? "unturned" : "turned"));

                a.transform.localScale = new KyvexEngine.Vector3(0, 1, 1);
                parts.Add("inverse " + a.transform.InverseTransformPoint(new KyvexEngine.Vector3(9, 9, 9)).x);
                parts.Add("children " + root.transform.childCount + " root of b " + b.transform.root.name);
            }
            finally
            {
                KyvexEngine.Object.DestroyImmediate(root);
            }
            return string.Join("; ", parts);
        }

        // A quarter turn about y points the object's own forward along world x,
        // so moves in its own axes and in world axes land apart.
        public static string Moves()
        {
            GameObject go = Make("mover");
            try
            {
                var parts = new List<string>();
                Transform t = go.transform;
                t.rotation = KyvexEngine.Quaternion.Euler(0, 90, 0);
                t.position = new KyvexEngine.Vector3(1, 0, 0);
                t.Translate(new KyvexEngine.Vector3(0, 0, 2), Space.Self);
                parts.Add("self " + Rounded(t.position));
                t.Translate(new KyvexEngine.Vector3(0, 0, 2), Space.World);
                parts.Add("world " + Rounded(t.position));
                t.Translate(new KyvexEngine.Vector3(0, 0, 1));
                parts.Add("default " + Rounded(t.position));
                t.Translate(0, 3, 0, Space.Self);
                parts.Add("own up " + Rounded(t.position));
                return string.Join("; ", parts);
            }
            finally
            {
                KyvexEngine.Object.DestroyImmediate(go);
            }
        }

        static string Rounded(KyvexEngine.Vector3 v)
        {
            return (Mathf.Round(v.x * 1000) / 1000 + 0f) + "," + (Mathf.Round(v.y * 1000) / 1000 + 0f) + "," + (Mathf.Round(v.z * 1000) / 1000 + 0f);
        }

        static string Text(KyvexEngine.Vector3 v) { return v.x + "," + v.y + "," + v.z; }
        static string Text(KyvexEngine.Quaternion q) { return q.x + "," + q.y + "," + q.z + "," + q.w; }

        public static GameObject MakeTree()
        {
            GameObject root = Make("root"), child = Make("child", root), grandchild = Make("grandchild", child);
            foreach (GameObject go in new[] { root, child, grandchild })
                go.AddComponent<ScenePart>();
            ScenePart.Disabled.Clear();
            return root;
        }

        // Which of an active root and its inactive child FindObjectsOfType
        // reports, for a script class and for the engine's Transform.
        public static string FoundOnActiveObjects()
        {
            GameObject root = Make("root"), child = Make("child", root);
            root.AddComponent<ScenePart>();
            child.AddComponent<ScenePart>();
            child.SetActive(false);
            try
            {
                return "parts " + FoundNames(KyvexEngine.Object.FindObjectsOfType(typeof(ScenePart)), root, child) +
                       "; transforms " + FoundNames(KyvexEngine.Object.FindObjectsOfType(typeof(KyvexEngine.Transform)), root, child);
            }
            finally
            {
                KyvexEngine.Object.DestroyImmediate(root);
            }
        }

        static string FoundNames(KyvexEngine.Object[] found, params GameObject[] mine)
        {
            var names = new List<string>();
            foreach (KyvexEngine.Object o in found)
                if (Array.IndexOf(mine, ((Component)o).gameObject) >= 0)
                    names.Add(o.name);
            return string.Join(",", names);
        }

        public static string DisabledNow() { return string.Join(",", ScenePart.Disabled); }
        public static void Destroy(KyvexEngine.Object o, float delay) { KyvexEngine.Object.Destroy(o, delay); }

        // One GetComponent<T>() lookup around one change: "holder" carries a
        // transform, "first" (ScenePart) and "second" (LaterPart). Warm asks
        // once before the change (on the main thread unless the row says
        // otherwise), so the answer after it may come from the kept one.
        public static string KeptLookup(string row, string warm)
        {
            GameObject go = Make("holder");
            Component first = go.AddComponent<ScenePart>(), second = go.AddComponent<LaterPart>();
            var labels = new Dictionary<object, string> { { go.transform, "transform" }, { first, "first" }, { second, "second" } };
            Func<Component> ask = () => go.GetComponent<ScenePart>(), warmUp = null;
            Action change = () => { };
            switch (row)
            {
            case "first in order": break;
            case "subclass": ask = () => go.GetComponent<LaterPart>(); break;
            case "interface": ask = () => (Component)go.GetComponent<IScenePart>(); break;
            case "engine base class from a component": ask = () => second.GetComponent<Component>(); break;
            case "another type asked before": warmUp = () => go.GetComponent<KyvexEngine.Transform>(); break;
            case "added": ask = () => go.GetComponent<ExtraPart>(); change = () => labels[go.AddComponent<ExtraPart>()] = "added"; break;
            case "added behind": change = () => labels[go.AddComponent<ScenePart>()] = "added"; break;
            case "first destroyed": change = () => KyvexEngine.Object.DestroyImmediate(first); break;
            case "only match destroyed": ask = () => go.GetComponent<LaterPart>(); change = () => KyvexEngine.Object.DestroyImmediate(second); break;
            case "receiving component destroyed":
                ask = () => second.GetComponent<KyvexEngine.Transform>();
                change = () => KyvexEngine.Object.DestroyImmediate(second);
                break;
            case "receiving game object destroyed": change = () => KyvexEngine.Object.DestroyImmediate(go); break;
            case "game object of the receiver destroyed":
                ask = () => first.GetComponent<LaterPart>();
                change = () => KyvexEngine.Object.DestroyImmediate(go);
                break;
            case "asked on a worker": warmUp = ask; ask = () => OnWorker(() => go.GetComponent<ScenePart>()); change = () => KyvexEngine.Object.DestroyImmediate(first); break;
            case "warmed on a worker": warmUp = () => OnWorker(() => go.GetComponent<ScenePart>()); change = () => KyvexEngine.Object.DestroyImmediate(first); break;
            default: return "?";
            }
            try
            {
                if (warm == "warm")
                    (warmUp ?? ask)();
                change();
                return Label(labels, ask);
            }
            finally
            {
                if (go != null)
                    KyvexEngine.Object.DestroyImmediate(go);
            }
        }

        static Component OnWorker(Func<Component> call)
        {
            Component found = null;
            Exception raised = null;
            var worker = new System.Threading.Thread(() => { try { found = call(); } catch (Exception e) { raised = e; } });
            worker.Start();
            worker.Join();
            if (raised != null)
                throw raised;
            return found;
        }

        static string Label(Dictionary<object, string> labels, Func<Component> ask)
        {
            try
            {
                Component found = ask();
                if (ReferenceEquals(found, null))
                    return "null";
                string label;
                return labels.TryGetValue(found, out label) ? label : "unknown " + found.GetType().Name;
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }

        // A delayed destroy: the component is still found in the frame that
        // asked for it, and the next one is found after the frame's
        // destroy pass (KeptLookupAfterFrame).
        static GameObject s_DelayedHolder;

        public static string KeptLookupBeforeFrame(string warm)
        {
            s_DelayedHolder = Make("holder");
            Component first = s_DelayedHolder.AddComponent<ScenePart>();
            s_DelayedHolder.AddComponent<LaterPart>();
            if (warm == "warm")
                s_DelayedHolder.GetComponent<ScenePart>();
            KyvexEngine.Object.Destroy(first);
            return s_DelayedHolder.GetComponent<ScenePart>().GetType().Name;
        }

        public static string KeptLookupAfterFrame()
        {
            string found = s_DelayedHolder.GetComponent<ScenePart>().GetType().Name;
            KyvexEngine.Object.DestroyImmediate(s_DelayedHolder);
            return found;
        }
    }
}

namespace KyvexTests.Shadow
{
    // A user behaviour that happens to share an engine class's name.
    public class Transform : MonoBehaviour { }
}
