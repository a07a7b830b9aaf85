using System;
using System.Collections;
using System.Runtime.CompilerServices;
using KyvexEngine;

// Coroutines whose steps report to the test (through LifecycleHooks.Step);
// the test starts them by name and runs frames.
namespace KyvexTests
{
    public static class CoroutineHooks
    {
        // A managed AsyncOperation over a native operation that never completes.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation PendingOperation();
        // A managed AsyncOperation over the native operation the test queued.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation QueuedOperation();
        // Drops the managed handle's mark, as its finaliser would.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReleaseHandle(Coroutine handle);
    }

    public class CoroutineProbe : MonoBehaviour
    {
        public static Coroutine shared;
        public static AsyncOperation operation;
        public static IEnumerator lastEnumerator;

        void Step(string step)
        {
            if (LifecycleHooks.Step(this, step))
                throw new InvalidOperationException(step + " failed");
        }

        void Update() { Step("Update"); }
        // Starts without keeping the handle (its finaliser would drop the mark).
        void Spawn(IEnumerator routine) { CoroutineHooks.ReleaseHandle(StartCoroutine(routine)); }
        static void ReleaseShared() { CoroutineHooks.ReleaseHandle(shared); shared = null; }

        IEnumerator YieldNullThrice() { Step("a0"); yield return null; Step("a1"); yield return null; Step("a2"); yield return null; Step("a3"); }
        IEnumerator WaitZeroSeconds() { Step("a0"); yield return new WaitForSeconds(0); Step("a1"); }
        // Marks the game time at the start and at the resume, in milliseconds.
        IEnumerator WaitHalfSecond()
        {
            Step("a0@" + Mathf.RoundToInt(Time.time * 1000));
            yield return new WaitForSeconds(0.5f);
            Step("a1@" + Mathf.RoundToInt(Time.time * 1000));
        }
        IEnumerator WaitSeconds() { Step("a0"); yield return new WaitForSeconds(0.03f); Step("a1"); }
        IEnumerator WaitEndOfFrame() { Step("a0"); yield return new WaitForEndOfFrame(); Step("a1"); }
        IEnumerator WaitFixedUpdate() { Step("a0"); yield return new WaitForFixedUpdate(); Step("a1"); }
        IEnumerator EndsAtOnce() { Step("a0"); yield break; }
        IEnumerator Quick() { Step("b0"); yield break; }
        IEnumerator Slow() { Step("b0"); yield return null; Step("b1"); }
        IEnumerator WaitsForQuick() { Step("a0"); yield return StartCoroutine(Quick()); Step("a1"); }
        IEnumerator WaitsForSlow()
        {
            Step("a0");
            Coroutine slow = StartCoroutine(Slow());
            yield return slow;
            Step("a1");
            CoroutineHooks.ReleaseHandle(slow);
        }
        IEnumerator WaitsForFinished()
        {
            Coroutine held = StartCoroutine(Slow());
            yield return null;
            yield return null;
            Step("a0");
            yield return held;
            Step("a1");
            CoroutineHooks.ReleaseHandle(held);
        }
        IEnumerator Waiter(string name) { yield return shared; Step(name); }
        IEnumerator TwoWaiters()
        {
            shared = StartCoroutine(Slow());
            Spawn(Waiter("w1"));
            Spawn(Waiter("w2"));
            yield break;
        }
        IEnumerator OperationWaiter(string name) { Step(name + "0"); yield return operation; Step(name + "1"); }
        IEnumerator TwoOperationWaiters()
        {
            operation = CoroutineHooks.PendingOperation();
            Spawn(OperationWaiter("x"));
            Spawn(OperationWaiter("y"));
            yield break;
        }
        IEnumerator QueuedWaiter(string name)
        {
            Step(name + "0");
            yield return CoroutineHooks.QueuedOperation();
            Step(name + "1");
            yield return null;
            Step(name + "2");
        }
        IEnumerator WaitsForTheQueuedOperation() { return QueuedWaiter("x"); }
        IEnumerator TwoQueuedWaiters()
        {
            Spawn(QueuedWaiter("x"));
            Spawn(QueuedWaiter("y"));
            yield break;
        }
        // The asset is only in the enumerator (its parameter) while the coroutine runs.
        IEnumerator HoldsAsset(ScriptableObject asset)
        {
            yield return null;
            Step(asset != null ? "held" : "lost");
        }
        IEnumerator WaitForever() { Step("a0"); yield return new WaitForSeconds(0); Step("a1"); }
        IEnumerator StopsAll() { Step("a0"); StopAllCoroutines(); Step("a1"); yield return null; Step("a2"); }
        IEnumerator Throws() { Step("a0"); yield return null; throw new InvalidOperationException("step failed"); }
        IEnumerator ThrowsAfterAFrame() { Step("b0"); yield return null; throw new InvalidOperationException("step failed"); }
        IEnumerator WaitsForThrowing() { Step("a0"); shared = StartCoroutine(ThrowsAfterAFrame()); yield return shared; Step("a1"); }
        IEnumerator YieldsFinishedForever()
        {
            Coroutine finished = StartCoroutine(Slow());
            yield return null;
            yield return null;
            for (int i = 0; i < 100000; ++i)
                yield return finished;
            Step("a1");
            CoroutineHooks.ReleaseHandle(finished);
        }
        IEnumerator EnumeratorStarted() { Step("a0"); yield return null; Step("a1"); }
        void StartByEnumerator() { lastEnumerator = EnumeratorStarted(); shared = StartCoroutine(lastEnumerator); }
        void StopByEnumerator() { StopCoroutine(lastEnumerator); }
        void StopShared() { StopCoroutine(shared); }
        IEnumerator Forever() { while (true) { Step("tick"); yield return null; } }
        // The victim's coroutine waits for the next frame behind the one of
        // the probe that ends it in that frame's pass.
        public static CoroutineProbe victim;
        IEnumerator BeVictim() { victim = this; Step("v0"); yield return null; Step("v1"); }
        IEnumerator StopsVictim() { Step("k0"); yield return null; victim.StopAllCoroutines(); Step("k1"); }
        IEnumerator DestroysVictim() { Step("k0"); yield return null; DestroyImmediate(victim); Step("k1"); }
        IEnumerator DeactivatesVictim() { Step("k0"); yield return null; victim.gameObject.SetActive(false); Step("k1"); }
        // The iterator class of a generic method is generic; a value-type enumerator is stepped boxed.
        IEnumerator GenericIterator<T>(T name) { Step(name + "0"); yield return null; Step(name + "1"); }
        IEnumerator StartsGenericAndValueEnumerators()
        {
            Spawn(GenericIterator<string>("g"));
            Spawn(new ValueSteps(this));
            yield break;
        }
        IEnumerator StopsInItsCurrent() { return new StopsInCurrent(this); }
    }

    // Yields null three times; the getter of its second yield (a resumed
    // step's) stops the owner's coroutines.
    public class StopsInCurrent : IEnumerator
    {
        MonoBehaviour m_Owner;
        int m_Step;
        public StopsInCurrent(MonoBehaviour owner) { m_Owner = owner; }
        public bool MoveNext() { LifecycleHooks.Step(m_Owner, "c" + m_Step); return ++m_Step < 4; }
        public object Current
        {
            get
            {
                if (m_Step == 2)
                    m_Owner.StopAllCoroutines();
                return null;
            }
        }
        public void Reset() { m_Step = 0; }
    }

    public struct ValueSteps : IEnumerator
    {
        MonoBehaviour m_Owner;
        int m_Step;
        public ValueSteps(MonoBehaviour owner) { m_Owner = owner; m_Step = 0; }
        public bool MoveNext() { LifecycleHooks.Step(m_Owner, "v" + m_Step); return ++m_Step < 2; }
        public object Current { get { return null; } }
        public void Reset() { m_Step = 0; }
    }

    // Starts and stops through the script API to check its argument and receiver tests.
    public class CoroutineApiProbe : MonoBehaviour
    {
        public static string Call(MonoBehaviour target, string what)
        {
            try
            {
                switch (what)
                {
                case "start null": target.StartCoroutine((IEnumerator)null); break;
                case "start": return target.StartCoroutine(Nothing()) == null ? "null" : "handle";
                case "stop null handle": target.StopCoroutine((Coroutine)null); break;
                case "stop null": target.StopCoroutine((IEnumerator)null); break;
                case "stop empty handle": target.StopCoroutine(new Coroutine()); break;  // no native record
                case "stop": target.StopCoroutine(Nothing()); break;
                case "enable": target.enabled = true; break;
                case "active and enabled": return target.isActiveAndEnabled ? "true" : "false";
                }
                return "ok";
            }
            catch (Exception e)
            {
                return e.GetType().Name + " '" + e.Message + "'";
            }
        }

        static IEnumerator Nothing() { yield return null; }
        void OnEnable() { LifecycleHooks.Step(this, "OnEnable"); }
    }
}
