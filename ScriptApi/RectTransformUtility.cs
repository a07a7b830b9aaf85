using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // Screen points against UI rectangles, pixel snapping of UI elements, and
    // mirroring of layouts. Screen points are in pixels; a null or destroyed
    // camera means a screen-space overlay canvas. Main thread only.
    public sealed class RectTransformUtility
    {
        // Scratch space for the four corners of a rectangle, kept for layout
        // code outside this class; made once with the class.
        internal static Vector3[] s_Corners = new Vector3[4];

        RectTransformUtility() { }

        public static bool RectangleContainsScreenPoint(RectTransform rect, Vector2 screenPoint, Camera cam)
        {
            return INTERNAL_CALL_RectangleContainsScreenPoint(rect, ref screenPoint, cam);
        }

        public static Vector2 PixelAdjustPoint(Vector2 point, Transform elementTransform, Canvas canvas)
        {
            Vector2 output;
            Internal_PixelAdjustPoint(point, elementTransform, canvas, out output);
            return output;
        }

        static void Internal_PixelAdjustPoint(Vector2 point, Transform elementTransform, Canvas canvas, out Vector2 output)
        {
            output = Vector2.zero;
            INTERNAL_CALL_PixelAdjustPoint(ref point, elementTransform, canvas, ref output);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Rect PixelAdjustRect(RectTransform rectTransform, Canvas canvas);

        // The camera's ray through the point; without a live camera a ray
        // along +z starting 100 units before the screen plane.
        public static Ray ScreenPointToRay(Camera cam, Vector2 screenPos)
        {
            if (cam != null)
                return cam.ScreenPointToRay(new Vector3(screenPos.x, screenPos.y, 0));
            return new Ray(new Vector3(screenPos.x, screenPos.y, -100), Vector3.forward);
        }

        // Where the point's ray meets the rectangle's plane; false (and zero)
        // when it does not.
        public static bool ScreenPointToWorldPointInRectangle(RectTransform rect, Vector2 screenPoint, Camera cam, out Vector3 worldPoint)
        {
            worldPoint = Vector3.zero;
            Ray ray = ScreenPointToRay(cam, screenPoint);
            Plane plane = new Plane(rect.rotation * -Vector3.forward, rect.position);
            float enter;
            if (!plane.Raycast(ray, out enter))
                return false;
            worldPoint = ray.GetPoint(enter);
            return true;
        }

        public static bool ScreenPointToLocalPointInRectangle(RectTransform rect, Vector2 screenPoint, Camera cam, out Vector2 localPoint)
        {
            localPoint = Vector2.zero;
            Vector3 worldPoint;
            if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, out worldPoint))
                return false;
            Vector3 local = rect.InverseTransformPoint(worldPoint);
            localPoint = new Vector2(local.x, local.y);
            return true;
        }

        // Mirrors the layout on one axis (0 x, 1 y), children first when
        // recursive; with keepPositioning only the pivot moves.
        public static void FlipLayoutOnAxis(RectTransform rect, int axis, bool keepPositioning, bool recursive)
        {
            if (rect == null)
                return;
            if (recursive)
                ForEachRectChild(rect, child => FlipLayoutOnAxis(child, axis, false, true));
            Vector2 pivot = rect.pivot;
            pivot[axis] = 1.0f - pivot[axis];
            rect.pivot = pivot;
            if (keepPositioning)
                return;
            Vector2 anchoredPosition = rect.anchoredPosition;
            anchoredPosition[axis] = -anchoredPosition[axis];
            rect.anchoredPosition = anchoredPosition;
            Vector2 anchorMin = rect.anchorMin;
            Vector2 anchorMax = rect.anchorMax;
            float min = anchorMin[axis];
            anchorMin[axis] = 1.0f - anchorMax[axis];
            anchorMax[axis] = 1.0f - min;
            rect.anchorMin = anchorMin;
            rect.anchorMax = anchorMax;
        }

        // Exchanges x and y of the layout, children first when recursive;
        // with keepPositioning only the pivot and size.
        public static void FlipLayoutAxes(RectTransform rect, bool keepPositioning, bool recursive)
        {
            if (rect == null)
                return;
            if (recursive)
                ForEachRectChild(rect, child => FlipLayoutAxes(child, false, true));
            rect.pivot = GetTransposed(rect.pivot);
            rect.sizeDelta = GetTransposed(rect.sizeDelta);
            if (keepPositioning)
                return;
            rect.anchoredPosition = GetTransposed(rect.anchoredPosition);
            rect.anchorMin = GetTransposed(rect.anchorMin);
            rect.anchorMax = GetTransposed(rect.anchorMax);
        }

        // Each live rect transform child in index order, the count read again
        // before every child; other children (and theirs) are passed over.
        static void ForEachRectChild(RectTransform rect, System.Action<RectTransform> action)
        {
            for (int i = 0; i < rect.childCount; i++)
            {
                RectTransform child = rect.GetChild(i) as RectTransform;
                if (child != null)
                    action(child);
            }
        }

        public static Vector2 GetTransposed(Vector2 input) { return new Vector2(input.y, input.x); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_RectangleContainsScreenPoint(RectTransform rect, ref Vector2 screenPoint, Camera cam);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_PixelAdjustPoint(ref Vector2 point, Transform elementTransform, Canvas canvas, ref Vector2 output);
    }
}
