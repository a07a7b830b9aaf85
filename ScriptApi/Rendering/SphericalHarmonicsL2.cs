using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KyvexEngine.Rendering
{
    // Second-order spherical-harmonics lighting: nine coefficients for each
    // of red, green and blue, 27 floats in that order; element
    // [channel, coefficient] is float channel * 9 + coefficient.
    [StructLayout(LayoutKind.Sequential)]
    public struct SphericalHarmonicsL2
    {
        const int kCount = 27;

        float shr0, shr1, shr2, shr3, shr4, shr5, shr6, shr7, shr8;
        float shg0, shg1, shg2, shg3, shg4, shg5, shg6, shg7, shg8;
        float shb0, shb1, shb2, shb3, shb4, shb5, shb6, shb7, shb8;

        // Only the combined element number is bounded: [1, 9] is element 18.
        public unsafe float this[int rgb, int coefficient]
        {
            get
            {
                int i = ElementIndex(rgb, coefficient);
                fixed (float* p = &shr0)
                    return p[i];
            }
            set
            {
                int i = ElementIndex(rgb, coefficient);
                fixed (float* p = &shr0)
                    p[i] = value;
            }
        }

        static int ElementIndex(int rgb, int coefficient)
        {
            int i = rgb * 9 + coefficient;
            if (i < 0 || i >= kCount)
                throw new IndexOutOfRangeException(ScriptApiTexts.BadHarmonicsIndex);
            return i;
        }

        public void Clear() { INTERNAL_CALL_ClearInternal(ref this); }

        public void AddAmbientLight(Color color) { INTERNAL_CALL_AddAmbientLightInternal(ref color, ref this); }

        // The colour is scaled by 2 * intensity before it is added.
        public void AddDirectionalLight(Vector3 direction, Color color, float intensity)
        {
            Color scaled = color * (2.0f * intensity);
            INTERNAL_CALL_AddDirectionalLightInternal(ref direction, ref scaled, ref this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ClearInternal(ref SphericalHarmonicsL2 sh);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_AddAmbientLightInternal(ref Color color, ref SphericalHarmonicsL2 sh);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddDirectionalLightInternal(ref Vector3 direction, ref Color color, ref SphericalHarmonicsL2 sh);

        public static unsafe SphericalHarmonicsL2 operator*(SphericalHarmonicsL2 lhs, float rhs)
        {
            float* p = &lhs.shr0;
            for (int i = 0; i < kCount; ++i)
                p[i] *= rhs;
            return lhs;
        }

        public static SphericalHarmonicsL2 operator*(float lhs, SphericalHarmonicsL2 rhs) { return rhs * lhs; }

        public static unsafe SphericalHarmonicsL2 operator+(SphericalHarmonicsL2 lhs, SphericalHarmonicsL2 rhs)
        {
            float* a = &lhs.shr0;
            float* b = &rhs.shr0;
            for (int i = 0; i < kCount; ++i)
                a[i] += b[i];
            return lhs;
        }

        // Exact: NaN is never equal.
        public static unsafe bool operator==(SphericalHarmonicsL2 lhs, SphericalHarmonicsL2 rhs)
        {
            float* pa = &lhs.shr0;
            float* pb = &rhs.shr0;
            for (int i = 0; i < kCount; ++i)
                if (pa[i] != pb[i])
                    return false;
            return true;
        }

        public static bool operator!=(SphericalHarmonicsL2 lhs, SphericalHarmonicsL2 rhs) { return !(lhs == rhs); }

        public override bool Equals(object other) { return other is SphericalHarmonicsL2 && this == (SphericalHarmonicsL2)other; }

        public override unsafe int GetHashCode()
        {
            unchecked
            {
                int hash = 17;
                fixed (float* p = &shr0)
                    for (int i = 0; i < kCount; ++i)
                        hash = hash * 23 + FloatBits.Of(p[i]);
                return hash;
            }
        }
    }
}
