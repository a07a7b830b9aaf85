using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // A colour of four bytes in one 32-bit word: r in the lowest byte, a in the highest.
    [StructLayout(LayoutKind.Sequential)]
    public struct Color32
    {
        public byte r;
        public byte g;
        public byte b;
        public byte a;

        public Color32(byte r, byte g, byte b, byte a) { this.r = r; this.g = g; this.b = b; this.a = a; }

        // Truncates c * 255 after clamping to 0..1; NaN gives 0.
        static byte ToByte(float c)
        {
            if (c < 0.0f)
                return 0;
            if (c > 1.0f)
                return 255;
            float scaled = c * 255.0f;
            return float.IsNaN(scaled) ? (byte)0 : (byte)scaled;
        }

        public static implicit operator Color32(Color c) { return new Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)); }

        public static implicit operator Color(Color32 c)
        {
            return new Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
        }

        public override string ToString() { return string.Format(ScriptApiTexts.Color32Format, r, g, b, a); }
    }
}
