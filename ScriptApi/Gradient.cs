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

    // A colour of a gradient at a time from 0 to 1.
    [StructLayout(LayoutKind.Sequential)]
    public struct GradientColorKey
    {
        public Color color;
        public float time;

        public GradientColorKey(Color col, float time) { color = col; this.time = time; }
    }

    // An alpha of a gradient at a time from 0 to 1.
    [StructLayout(LayoutKind.Sequential)]
    public struct GradientAlphaKey
    {
        public float alpha;
        public float time;

        public GradientAlphaKey(float alpha, float time) { this.alpha = alpha; this.time = time; }
    }
}
