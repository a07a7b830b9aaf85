using System;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // The layout transform of a UI element: its rectangle is placed by two
    // anchors in the parent's rectangle (fractions), an anchored position
    // (the pivot's offset from the anchor reference point, in parent units),
    // a size delta (size minus the anchors' span) and a pivot (fraction of
    // the own rectangle). The stored values are the engine's; the offsets,
    // corners and edge operations are computed here from them. Main thread only.
    public class RectTransform : Transform
    {
        public enum Edge
        {
            Left = 0,
            Right = 1,
            Top = 2,
            Bottom = 3
        }

        public enum Axis
        {
            Horizontal = 0,
            Vertical = 1
        }

        public delegate void ReapplyDrivenProperties(RectTransform driven);

        // Layout components rewrite the values they drive when the engine asks.
        public static event ReapplyDrivenProperties reapplyDrivenProperties;

        // Called by the engine.
        static void SendReapplyDrivenProperties(RectTransform driven)
        {
            if (reapplyDrivenProperties != null)
                reapplyDrivenProperties(driven);
        }

        // In local space, relative to the pivot.
        public Rect rect { get { Rect r; INTERNAL_get_rect(out r); return r; } }

        public Vector2 anchorMin
        {
            get { Vector2 v; INTERNAL_get_anchorMin(out v); return v; }
            set { INTERNAL_set_anchorMin(ref value); }
        }

        public Vector2 anchorMax
        {
            get { Vector2 v; INTERNAL_get_anchorMax(out v); return v; }
            set { INTERNAL_set_anchorMax(ref value); }
        }

        public Vector2 anchoredPosition
        {
            get { Vector2 v; INTERNAL_get_anchoredPosition(out v); return v; }
            set { INTERNAL_set_anchoredPosition(ref value); }
        }

        public Vector2 sizeDelta
        {
            get { Vector2 v; INTERNAL_get_sizeDelta(out v); return v; }
            set { INTERNAL_set_sizeDelta(ref value); }
        }

        public Vector2 pivot
        {
            get { Vector2 v; INTERNAL_get_pivot(out v); return v; }
            set { INTERNAL_set_pivot(ref value); }
        }

        // Moves the lower left edge; the upper right one stays.
        public Vector2 offsetMin
        {
            set
            {
                Vector2 d = value - (anchoredPosition - Vector2.Scale(sizeDelta, pivot));
                sizeDelta = sizeDelta - d;
                anchoredPosition = anchoredPosition + Vector2.Scale(d, Vector2.one - pivot);
            }
        }

        // Moves the upper right edge; the lower left one stays.
        public Vector2 offsetMax
        {
            set
            {
                Vector2 d = value - (anchoredPosition + Vector2.Scale(sizeDelta, Vector2.one - pivot));
                sizeDelta = sizeDelta + d;
                anchoredPosition = anchoredPosition + Vector2.Scale(d, pivot);
            }
        }

        // Bottom left, top left, top right, bottom right into elements 0..3.
        public void GetLocalCorners(Vector3[] fourCornersArray)
        {
            if (fourCornersArray == null || fourCornersArray.Length < 4)
            {
                Debug.LogError("Calling GetLocalCorners with an array that is null or has less than 4 elements.");
                return;
            }
            Rect r = rect;
            fourCornersArray[0] = new Vector3(r.x, r.y, 0.0f);
            fourCornersArray[1] = new Vector3(r.x, r.y + r.height, 0.0f);
            fourCornersArray[2] = new Vector3(r.x + r.width, r.y + r.height, 0.0f);
            fourCornersArray[3] = new Vector3(r.x + r.width, r.y, 0.0f);
        }

        public void GetWorldCorners(Vector3[] fourCornersArray)
        {
            if (fourCornersArray == null || fourCornersArray.Length < 4)
            {
                Debug.LogError("Calling GetWorldCorners with an array that is null or has less than 4 elements.");
                return;
            }
            GetLocalCorners(fourCornersArray);
            for (int i = 0; i < 4; i++)
                fourCornersArray[i] = TransformPoint(fourCornersArray[i]);
        }

        // Anchors both on the parent's edge; size along that axis, inset from the edge.
        public void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
        {
            int axis = edge == Edge.Top || edge == Edge.Bottom ? 1 : 0;
            bool end = edge == Edge.Right || edge == Edge.Top;
            float endValue = end ? 1.0f : 0.0f;

            Vector2 min = anchorMin;
            min[axis] = endValue;
            anchorMin = min;
            Vector2 max = anchorMax;
            max[axis] = endValue;
            anchorMax = max;

            Vector2 delta = sizeDelta;
            delta[axis] = size;
            sizeDelta = delta;

            Vector2 position = anchoredPosition;
            position[axis] = end ? -inset - (1.0f - pivot[axis]) * size : inset + pivot[axis] * size;
            anchoredPosition = position;
        }

        public void SetSizeWithCurrentAnchors(Axis axis, float size)
        {
            int i = (int)axis;
            Vector2 parentSize = GetParentSize();
            Vector2 delta = sizeDelta;
            delta[i] = size - parentSize[i] * (anchorMax[i] - anchorMin[i]);
            sizeDelta = delta;
        }

        // The parent's rectangle size when the parent is a live rectangle
        // transform (of exactly that class), else (0, 0).
        Vector2 GetParentSize()
        {
            RectTransform parentRect = parent as RectTransform;
            if ((object)parentRect == null || parentRect.GetType() != typeof(RectTransform) || !parentRect)
                return Vector2.zero;
            return parentRect.rect.size;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rect(out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchorMin(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchorMin(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchorMax(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchorMax(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchoredPosition(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchoredPosition(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_sizeDelta(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_sizeDelta(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_pivot(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_pivot(ref Vector2 value);
    }

    // Records which rectangle transforms a layout component drives, for
    // authoring tools; the player keeps nothing.
    public struct DrivenRectTracker
    {
        // drivenProperties: bit flags of the driven properties.
        public void Add(Object driver, RectTransform rectTransform, int drivenProperties) {}
        public void Clear() {}
    }
}
