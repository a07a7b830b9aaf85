using System;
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
                t.Same(live.ToString(), "Crate (KyvexEngineTests.Probe)", "live ToString");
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

                // Finding (no live objects of the type).
                t.That((object)Object.FindObjectOfType(typeof(Probe)) == null, "FindObjectOfType with none alive");
                t.That((object)Object.FindObjectOfType<Probe>() == null, "FindObjectOfType<T> with none alive");
                t.Same(Object.FindObjectsOfType<Probe>().Length, 0, "FindObjectsOfType<T> with none alive");
                t.Raises<NullReferenceException>(() => Object.FindObjectOfType(typeof(string)), "FindObjectOfType of a non-engine type");
            });
        }
    }
}
