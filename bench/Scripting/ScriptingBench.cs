using System.Runtime.CompilerServices;

namespace KyvexBench
{
    // The same loop calling a trivial binding, a bare internal call (the
    // runtime's own floor) and a trivial managed method.
    public static class CallLoops
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int TrivialBinding(int x);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int BareInternalCall(int x);

        [MethodImpl(MethodImplOptions.NoInlining)]
        static int TrivialManaged(int x) { return x + 1; }

        public static int CallBinding(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; i++) sum += TrivialBinding(i);
            return sum;
        }

        public static int CallBare(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; i++) sum += BareInternalCall(i);
            return sum;
        }

        public static int CallManaged(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; i++) sum += TrivialManaged(i);
            return sum;
        }
    }
}

namespace KyvexBench
{
    // Fifty fields of mixed value kinds and an int[1000]: what the script-field
    // benchmark writes and reads.
    public class MixedFields
    {
        public int i0, i1, i2, i3, i4, i5, i6, i7, i8, i9;
        public float f0, f1, f2, f3, f4, f5, f6, f7, f8, f9;
        public bool b0, b1, b2, b3, b4;
        public short s0, s1, s2, s3, s4;
        public long l0, l1, l2, l3, l4;
        public double d0, d1, d2, d3, d4;
        public KyvexEngine.Vector3 v0, v1, v2, v3, v4;
        public KyvexEngine.Color c0, c1, c2, c3, c4;
        public int[] values = new int[1000];

        public static MixedFields Make()
        {
            var m = new MixedFields();
            m.i3 = 3; m.f4 = 4.5f; m.b2 = true; m.s1 = -7; m.l4 = 1L << 40; m.d0 = 0.25;
            m.v2 = new KyvexEngine.Vector3(1, 2, 3); m.c1 = new KyvexEngine.Color(0.5f, 0.5f, 0.5f, 1);
            for (int i = 0; i < m.values.Length; ++i) m.values[i] = i * 3;
            return m;
        }
    }
}

namespace KyvexBench
{
    // A script component whose Update does almost nothing, for the update pass.
    public class CountingBehaviour : KyvexEngine.MonoBehaviour
    {
        int m_Count;
        void Update() { m_Count++; }
    }
}

namespace KyvexBench
{
    // A script component running coroutines that yield null forever.
    public class LoopingBehaviour : KyvexEngine.MonoBehaviour
    {
        int m_Steps;
        public System.Collections.IEnumerator Loop()
        {
            while (true)
            {
                m_Steps++;
                yield return null;
            }
        }
    }
}

namespace KyvexBench
{
    // A script component that looks up its own transform in a loop, as
    // scripts do every frame.
    public class LookupBehaviour : KyvexEngine.MonoBehaviour
    {
        public int LookUpTransform(int count)
        {
            int found = 0;
            for (int i = 0; i < count; i++)
                if (!ReferenceEquals(GetComponent<KyvexEngine.Transform>(), null)) found++;
            return found;
        }
    }
}
