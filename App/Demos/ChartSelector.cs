using KyvexEngine;

namespace KyvexApp
{
    // What picks a bar chart's record: whether it is active, its current
    // item and that item's position as a fraction from 0 to 1. The scene's
    // scrolling component keeps these up to date; with a Strip set the
    // selector follows that content strip itself: active, at the strip's
    // place within its range [1 - width, 0] (0 at its start, 1 at its end).
    public class ChartSelector : MonoBehaviour
    {
        public bool Active;
        public Object CurrentItem;
        public float Fraction;
        public RectTransform Strip;

        // The fraction of a strip of that width at local x.
        public static float StripFraction(float x, float width)
        {
            return width <= 1 ? 0 : Mathf.Clamp01(x / (1 - width));
        }

        void LateUpdate()
        {
            if (Strip == null)
                return;
            Active = true;
            Fraction = StripFraction(Strip.localPosition.x, Strip.rect.width);
        }
    }
}
