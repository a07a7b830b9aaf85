namespace KyvexEngine
{
    // Raw 32-bit patterns of floats: the hash codes of the value types are
    // built from them, and a few constants are given by them.
    internal static class FloatBits
    {
        public static unsafe int Of(float value)
        {
            return *(int*)&value;
        }

        public static unsafe float From(int bits)
        {
            return *(float*)&bits;
        }

        // Squared difference below which the vector equality operators call two values equal (the float nearest 1e-10).
        public const float kVectorTolerance = 9.99999944E-11f;
    }
}
