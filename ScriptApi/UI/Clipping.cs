using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // Rectangle helpers of rectangular clipping; rectangles are x, y, width,
    // height in a canvas's space.
    public static class Clipping
    {
        // The overlap of the canvas rectangles of the nested masks that apply
        // (a clipper and the rect masks above it); validRect is false, and the
        // answer all zero, when there are none or their overlap has no
        // positive width or height.
        public static Rect FindCullAndClipWorldRect(List<RectMask2D> rectMaskParents, out bool validRect)
        {
            if (rectMaskParents.Count == 0)
            {
                validRect = false;
                return new Rect();
            }
            Rect compound = rectMaskParents[0].canvasRect;
            for (int i = 0; i < rectMaskParents.Count; ++i)
                compound = RectIntersect(compound, rectMaskParents[i].canvasRect);
            if (compound.width <= 0 || compound.height <= 0)
            {
                validRect = false;
                return new Rect();
            }
            validRect = true;
            return new Rect(compound.x, compound.y, compound.width, compound.height);
        }

        // Rectangles that only touch give a zero width or height; disjoint ones all zero.
        public static Rect RectIntersect(Rect a, Rect b)
        {
            float xMin = Mathf.Max(a.x, b.x);
            float xMax = Mathf.Min(a.x + a.width, b.x + b.width);
            float yMin = Mathf.Max(a.y, b.y);
            float yMax = Mathf.Min(a.y + a.height, b.y + b.height);
            if (xMax >= xMin && yMax >= yMin)
                return new Rect(xMin, yMin, xMax - xMin, yMax - yMin);
            return new Rect(0f, 0f, 0f, 0f);
        }
    }
}
