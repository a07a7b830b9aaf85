using System;
using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // The raycaster of one canvas's graphics: the graphics under a pointer
    // that take raycasts, front-drawn first, leaving out graphics facing
    // away from the viewer (when asked) and graphics behind a nearer 3D or
    // 2D collider (when asked, and never on an overlay canvas). Hits carry
    // the canvas's sorting layer ID and order, and their distance along the
    // camera ray (0 on an overlay canvas).
    //
    // A graphic whose own hit test throws is logged (with the graphic as
    // context) and counted as a miss; the shared sort list is empty before
    // and after every raycast, whatever happens inside. Main thread only:
    // the sort list is shared by every graphic raycaster, which the event
    // system runs one after the other.
    [ComponentMenu("Event/Graphic Raycaster")]
    [RequiredComponent(typeof(Canvas))]
    public class GraphicRaycaster : BaseRaycaster
    {
        protected const int kNoEventMaskSet = -1;

        // Edge-on graphics (|cos| of the ray to their normal below this) are skipped.
        const float kEdgeOnDot = 1e-6f;

        public enum BlockingObjects
        {
            None = 0,
            TwoD = 1,
            ThreeD = 2,
            All = 3
        }

        [FormerlySerializedAs("ignoreReversedGraphics")]
        [SerializeField] bool m_IgnoreReversedGraphics = true;

        [FormerlySerializedAs("blockingObjects")]
        [SerializeField] BlockingObjects m_BlockingObjects = BlockingObjects.None;

        // Layers of the colliders that can block.
        [SerializeField] protected LayerMask m_BlockingMask = kNoEventMaskSet;

        Canvas m_Canvas;

        [NonSerialized] readonly List<Graphic> m_RaycastResults = new List<Graphic>();

        static readonly List<Graphic> s_SortedGraphics = new List<Graphic>();
        static Comparison<Graphic> s_DepthComparison;

        protected GraphicRaycaster() { }

        public bool ignoreReversedGraphics { get { return m_IgnoreReversedGraphics; } set { m_IgnoreReversedGraphics = value; } }

        public BlockingObjects blockingObjects { get { return m_BlockingObjects; } set { m_BlockingObjects = value; } }

        Canvas canvas
        {
            get
            {
                if (m_Canvas == null)
                    m_Canvas = GetComponent<Canvas>();
                return m_Canvas;
            }
        }

        // None on an overlay canvas, and on a camera canvas without a
        // camera; otherwise the canvas's camera, else the main camera.
        public override Camera eventCamera
        {
            get
            {
                RenderMode mode = canvas.renderMode;
                if (mode == RenderMode.ScreenSpaceOverlay || (mode == RenderMode.ScreenSpaceCamera && canvas.worldCamera == null))
                    return null;
                Camera worldCamera = canvas.worldCamera;
                return worldCamera != null ? worldCamera : Camera.main;
            }
        }

        public override int sortOrderPriority
        {
            get { return canvas.renderMode == RenderMode.ScreenSpaceOverlay ? canvas.sortingOrder : base.sortOrderPriority; }
        }

        public override int renderOrderPriority
        {
            get { return canvas.renderMode == RenderMode.ScreenSpaceOverlay ? canvas.renderOrder : base.renderOrderPriority; }
        }

        public override void Raycast(PointerEventData eventData, List<RaycastResult> resultAppendList)
        {
            if (canvas == null)
                return;
            Camera currentEventCamera = eventCamera;
            if (!InViewport(eventData.position, currentEventCamera))
                return;

            float hitDistance = float.MaxValue;
            Ray ray = new Ray();
            if (currentEventCamera != null)
                ray = currentEventCamera.ScreenPointToRay(eventData.position);
            if (canvas.renderMode != RenderMode.ScreenSpaceOverlay && blockingObjects != BlockingObjects.None)
                hitDistance = BlockingDistance(ray, currentEventCamera);

            m_RaycastResults.Clear();
            Raycast(canvas, currentEventCamera, eventData.position, m_RaycastResults);

            for (int index = 0; index < m_RaycastResults.Count; index++)
            {
                Graphic graphic = m_RaycastResults[index];
                GameObject go = graphic.gameObject;
                if (ignoreReversedGraphics && !FacesTheViewer(go.transform, currentEventCamera))
                    continue;

                float distance = 0;
                if (currentEventCamera != null && canvas.renderMode != RenderMode.ScreenSpaceOverlay)
                {
                    Transform trans = go.transform;
                    Vector3 transForward = trans.forward;
                    float alignment = Vector3.Dot(transForward, ray.direction);
                    if (Mathf.Abs(alignment) < kEdgeOnDot)
                        continue;
                    distance = Vector3.Dot(transForward, trans.position - ray.origin) / alignment;
                    if (distance < 0)
                        continue;
                }
                if (distance >= hitDistance)
                    continue;

                RaycastResult castResult = new RaycastResult
                {
                    gameObject = go,
                    module = this,
                    distance = distance,
                    screenPosition = eventData.position,
                    index = resultAppendList.Count,
                    depth = graphic.depth,
                    sortingLayer = canvas.sortingLayerID,
                    sortingOrder = canvas.sortingOrder
                };
                resultAppendList.Add(castResult);
            }
        }

        // The screen point in the camera's viewport (the screen without a
        // camera), its edges included.
        static bool InViewport(Vector2 position, Camera camera)
        {
            Vector2 viewport;
            if (camera == null)
                viewport = new Vector2(position.x / (float)Screen.width, position.y / (float)Screen.height);
            else
                viewport = camera.ScreenToViewportPoint(position);
            return !(viewport.x < 0f || viewport.x > 1f || viewport.y < 0f || viewport.y > 1f);
        }

        // The distance of the nearest blocking collider along the ray; the
        // largest float when none blocks.
        float BlockingDistance(Ray ray, Camera camera)
        {
            float distance = camera != null ? camera.farClipPlane - camera.nearClipPlane : 100.0f;
            float hitDistance = float.MaxValue;
            if (blockingObjects == BlockingObjects.ThreeD || blockingObjects == BlockingObjects.All)
            {
                RaycastHit hit;
                if (Physics.Raycast(ray, out hit, distance, m_BlockingMask))
                    hitDistance = hit.distance;
            }
            if (blockingObjects == BlockingObjects.TwoD || blockingObjects == BlockingObjects.All)
            {
                RaycastHit2D hit = Physics2D.Raycast(ray.origin, ray.direction, distance, m_BlockingMask);
                if (hit.collider != null)
                    hitDistance = Mathf.Min(hitDistance, hit.fraction * distance);
            }
            return hitDistance;
        }

        // The graphic's forward against the camera's, or against +z without one.
        static bool FacesTheViewer(Transform graphic, Camera camera)
        {
            Vector3 reference = camera == null ? Vector3.forward : camera.transform.rotation * Vector3.forward;
            Vector3 direction = graphic.rotation * Vector3.forward;
            return Vector3.Dot(reference, direction) > 0;
        }

        // The canvas's drawn graphics that take raycasts and contain the
        // point, whose own hit test accepts it, largest depth first.
        public static void Raycast(Canvas canvas, Camera eventCamera, Vector2 pointerPosition, List<Graphic> results)
        {
            s_SortedGraphics.Clear();
            try
            {
                IList<Graphic> foundGraphics = GraphicRegistry.GetGraphicsForCanvas(canvas);
                for (int i = 0; i < foundGraphics.Count; ++i)
                {
                    Graphic graphic = foundGraphics[i];
                    if (graphic.depth == -1 || !graphic.raycastTarget)
                        continue;
                    if (!RectTransformUtility.RectangleContainsScreenPoint(graphic.rectTransform, pointerPosition, eventCamera))
                        continue;
                    if (HitTest(graphic, pointerPosition, eventCamera))
                        s_SortedGraphics.Add(graphic);
                }
                if (s_DepthComparison == null)
                    s_DepthComparison = (g1, g2) => g2.depth.CompareTo(g1.depth);
                s_SortedGraphics.Sort(s_DepthComparison);
                results.AddRange(s_SortedGraphics);
            }
            finally
            {
                s_SortedGraphics.Clear();
            }
        }

        // A hit test that throws counts as a miss, logged with the graphic.
        static bool HitTest(Graphic graphic, Vector2 pointerPosition, Camera eventCamera)
        {
            try
            {
                return graphic.Raycast(pointerPosition, eventCamera);
            }
            catch (Exception e)
            {
                Debug.LogException(e, graphic);
                return false;
            }
        }
    }
}
