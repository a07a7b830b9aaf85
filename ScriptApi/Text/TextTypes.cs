using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // Style bits of a font: bold 1, italic 2.
    public enum FontStyle
    {
        Normal = 0,
        Bold = 1,
        Italic = 2,
        BoldAndItalic = 3
    }

    // Which point of a text sits at its position: rows upper, middle, lower
    // of columns left, centre, right.
    public enum TextAnchor
    {
        UpperLeft = 0,
        UpperCenter = 1,
        UpperRight = 2,
        MiddleLeft = 3,
        MiddleCenter = 4,
        MiddleRight = 5,
        LowerLeft = 6,
        LowerCenter = 7,
        LowerRight = 8
    }

    // Whether lines past the layout box's height are cut (truncate) or kept.
    public enum VerticalWrapMode
    {
        Truncate = 0,
        Overflow = 1
    }

    // Whether lines wrap at the layout box's width or run past it.
    public enum HorizontalWrapMode
    {
        Wrap = 0,
        Overflow = 1
    }

    // A vertex of the UI's meshes, as the text generator writes them.
    [StructLayout(LayoutKind.Sequential)]
    public struct UIVertex
    {
        public Vector3 position;
        public Vector3 normal;
        public Color32 color;
        public Vector2 uv0;
        public Vector2 uv1;
        public Vector4 tangent;

        static readonly Color32 s_DefaultColor = new Color32(255, 255, 255, 255);
        static readonly Vector4 s_DefaultTangent = new Vector4(1, 0, 0, -1);

        // At the origin, facing -z, white, with both texture coordinates 0.
        public static UIVertex simpleVert = new UIVertex {
            position = Vector3.zero,
            normal = new Vector3(0, 0, -1),
            color = s_DefaultColor,
            uv0 = Vector2.zero,
            uv1 = Vector2.zero,
            tangent = s_DefaultTangent
        };
    }

    // Where a character starts (its caret) and its width, in layout pixels.
    [StructLayout(LayoutKind.Sequential)]
    public struct UICharInfo
    {
        public Vector2 cursorPos;
        public float charWidth;
    }

    // A line's first character and its height in pixels.
    [StructLayout(LayoutKind.Sequential)]
    public struct UILineInfo
    {
        public int startCharIdx;
        public int height;
    }
}
