using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using KyvexEngine;
using Object = KyvexEngine.Object;

namespace KyvexEngineTests
{
    public class Probe : Object {}
    public class OtherProbe : Object {}

    // Attaches and releases wrappers as the engine does.
    public static class NativeFixture
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Attach(Object wrapper, string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Release(Object wrapper);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CloneCalls();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int HideFlags(Object wrapper);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int DestroyRequests(Object wrapper);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float DestroyDelay(Object wrapper);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool KeptOnLoad(Object wrapper);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Placement(Object wrapper, out Vector3 position, out Quaternion rotation);

        public static T Live<T>(string name) where T : Object, new()
        {
            T wrapper = new T();
            Attach(wrapper, name);
            return wrapper;
        }

        public static T Dead<T>(string name) where T : Object, new()
        {
            T wrapper = Live<T>(name);
            Release(wrapper);
            return wrapper;
        }
    }

    public static class ObjectCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Probe live = NativeFixture.Live<Probe>("Crate");
                Probe dead = NativeFixture.Dead<Probe>("Gone");
                Probe otherDead = NativeFixture.Dead<Probe>("Gone too");
                Object nothing = null;

                // A released wrapper.
                t.That(dead == null, "dead == null");
                t.That(!(dead != null), "dead != null is false");
                t.That(!dead, "dead as bool");
                t.Same(dead.GetInstanceID(), 0, "dead GetInstanceID");
                t.Same(dead.ToString(), "null", "dead ToString");
                t.Raises<NullReferenceException>(() => { string n = dead.name; }, "dead get_name", "");
                t.That(dead == otherDead, "two dead wrappers are ==");
                t.That(dead.Equals("text"), "dead Equals(string)");

                // A live wrapper.
                t.That(live != null && (bool)live, "live is alive");
                t.That(live == live && live.Equals(live), "live equals itself");
                t.That(live != dead, "live != dead");
                t.That(!live.Equals("text"), "live Equals(string)");
                t.Same(live.GetHashCode(), live.GetInstanceID(), "hash is the instance ID");
                t.Same(live.name, "Crate", "live get_name");
                t.Same(live.ToString(), "Crate (Probe)", "live ToString");
                t.That(nothing == null && !nothing, "null reference");

                // Instantiate.
                int callsBefore = NativeFixture.CloneCalls();
                t.Raises<ArgumentException>(() => Object.Instantiate(nothing), "Instantiate(null)",
                                            "The Object you want to instantiate is null.");
                t.Raises<ArgumentException>(() => Object.Instantiate<Probe>(null), "Instantiate<T>(null)");
                t.Raises<ArgumentException>(() => Object.Instantiate(nothing, Vector3.zero, Quaternion.identity),
                                            "Instantiate(null, position, rotation)");
                t.Same(NativeFixture.CloneCalls(), callsBefore, "no native call for a null source");
                t.Raises<NullReferenceException>(() => Object.Instantiate(dead), "Instantiate(dead)");
                t.Same(NativeFixture.CloneCalls(), callsBefore + 1, "a dead source reaches the binding");
                Probe clone = Object.Instantiate(live);
                t.Same(clone.name, "Crate(Clone)", "clone name");
                t.That(clone != live, "clone is another object");
                Probe other = NativeFixture.Live<Probe>("Other");
                t.Raises<InvalidCastException>(() => Object.Instantiate<Probe>(other), "Instantiate<T> to a wrong T",
                                               "Unable to cast object of type 'KyvexEngineTests.OtherProbe' to type 'KyvexEngineTests.Probe'.");

                Quaternion turn = new Quaternion(0, 0.6f, 0, 0.8f);
                Object placed = Object.Instantiate(live, new Vector3(1, 2, 3), turn);
                Vector3 position;
                Quaternion rotation;
                NativeFixture.Placement(placed, out position, out rotation);
                t.Same(placed.name, "Crate(Clone)", "positioned clone name");
                t.That(placed is Probe, "positioned clone keeps the class");
                t.Bits(position, new Vector3(1, 2, 3), "positioned clone: position");
                t.That(rotation.Equals(turn), "positioned clone: rotation");

                // Setters.
                Probe renamed = NativeFixture.Live<Probe>("Before");
                renamed.name = "Äfter";
                t.Same(renamed.name, "Äfter", "set_name stores the name");
                t.Same(renamed.ToString(), "Äfter (Probe)", "ToString after set_name");
                renamed.hideFlags = HideFlags.HideInHierarchy | HideFlags.DontSaveInBuild;
                t.Same(NativeFixture.HideFlags(renamed), 17, "set_hideFlags stores the flags");
                t.Raises<NullReferenceException>(() => dead.name = "x", "dead set_name", "");

                // Destruction and surviving loads; null and dead objects are ignored.
                Probe doomed = NativeFixture.Live<Probe>("Doomed");
                Object.Destroy(doomed);
                t.Same(NativeFixture.DestroyRequests(doomed), 1, "Destroy requests once");
                t.Bits(NativeFixture.DestroyDelay(doomed), 0.0f, "Destroy(obj) has no delay");
                Object.Destroy(doomed, 2.5f);
                t.Bits(NativeFixture.DestroyDelay(doomed), 2.5f, "Destroy(obj, t) passes t");
                t.That((bool)doomed, "Destroy leaves the object alive until later");
                Object.Destroy(nothing);
                Object.Destroy(dead, 1);
                Object.DestroyImmediate(nothing);
                Object.DestroyImmediate(dead, true);
                Object.DontDestroyOnLoad(nothing);
                Object.DontDestroyOnLoad(dead);
                Object.DestroyImmediate(doomed);
                t.That(doomed == null && doomed.GetInstanceID() == 0, "DestroyImmediate releases at once");
                Probe kept = NativeFixture.Live<Probe>("Kept");
                t.That(!NativeFixture.KeptOnLoad(kept), "not marked before DontDestroyOnLoad");
                Object.DontDestroyOnLoad(kept);
                t.That(NativeFixture.KeptOnLoad(kept), "DontDestroyOnLoad marks the object");

                // Finding (no live objects of the type).
                t.That((object)Object.FindObjectOfType(typeof(Probe)) == null, "FindObjectOfType with none alive");
                t.That((object)Object.FindObjectOfType<Probe>() == null, "FindObjectOfType<T> with none alive");
                t.Same(Object.FindObjectsOfType<Probe>().Length, 0, "FindObjectsOfType<T> with none alive");
                t.Raises<NullReferenceException>(() => Object.FindObjectOfType(typeof(string)), "FindObjectOfType of a non-engine type");

                // The typed copy behind FindObjectsOfType<T>, as the resources class provides it.
                MethodInfo convert = typeof(Resources).GetMethod("ConvertObjects", BindingFlags.Static | BindingFlags.NonPublic);
                t.That(convert != null, "Resources.ConvertObjects<T> exists");
                if (convert != null)
                {
                    MethodInfo toProbes = convert.MakeGenericMethod(typeof(Probe));
                    t.That(toProbes.Invoke(null, new object[] { null }) == null, "ConvertObjects of no array is null");
                    var typed = (Probe[])toProbes.Invoke(null, new object[] { new Object[] { live, null } });
                    t.That(typed.Length == 2 && typed[0] == live && (object)typed[1] == null, "ConvertObjects keeps order and nulls");
                    t.Raises<TargetInvocationException>(() => toProbes.Invoke(null, new object[] { new Object[] { live, NativeFixture.Live<OtherProbe>("Stranger") } }),
                                                         "ConvertObjects of an element that is not a T");
                }
            });
        }
    }
}
