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
