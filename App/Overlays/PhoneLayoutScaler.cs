using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Sizes a screen overlay canvas in layout units, so that the screens,
    // laid out for a phone of 320 x 480 units, keep their proportions on
    // any screen: the canvas is scaled by the smaller of short side / 320
    // and long side / 480 (in either orientation), so a retina screen
    // (2 or 3 pixels a point) shows the layout at its size in points, not
    // at a half or a third of it, a larger screen shows it larger, and a
    // smaller one shows all of it smaller rather than overlapping or
    // cutting it. On the canvas's root object; the factor follows
    // rotations and screen changes every frame. Main thread only.
    public class PhoneLayoutScaler : CanvasScaler
    {
        public const float ShortSide = 320;  // layout units the short side of the screen holds at the least
        public const float LongSide = 480;   // layout units the long side holds at the least

        // The canvas scale for a screen of that many pixels; 1 for a
        // screen without pixels (nothing to lay out yet).
        public static float FactorFor(int width, int height)
        {
            if (width <= 0 || height <= 0)
                return 1;
            float shortSide = Mathf.Min(width, height), longSide = Mathf.Max(width, height);
            return Mathf.Min(shortSide / ShortSide, longSide / LongSide);
        }

        protected override void HandleConstantPixelSize()
        {
            SetScaleFactor(FactorFor(Screen.width, Screen.height));
            SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
        }
    }
}
