using KyvexEngine;

namespace KyvexApp
{
    // The 2048 x 1536 space (y down) the demo panels are laid out in, fitted
    // to a screen: scaled to the screen's width and centred vertically.
    public struct ReferenceSpace
    {
        public const float Width = 2048;
        public const float Height = 1536;

        public float Scale;
        public int VerticalOffset;      // pixels cut from the top

        public static ReferenceSpace For(int screenWidth, int screenHeight)
        {
            float scale = screenWidth / Width;
            return new ReferenceSpace { Scale = scale, VerticalOffset = (int)((scale * Height - screenHeight) * 0.5f) };
        }

        // A reference point in screen pixels, truncated toward zero.
        public Vector2 ToScreen(Vector2 point)
        {
            return new Vector2((int)(point.x * Scale), (int)(Scale * point.y - VerticalOffset));
        }
    }
}
