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
