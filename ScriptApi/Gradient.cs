using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // A colour gradient whose keys live in a native gradient that this object
    // owns through its one field.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Gradient
    {
        internal IntPtr m_Ptr;

        public Gradient() { Init(); }

        ~Gradient() { Cleanup(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();
    }
}
