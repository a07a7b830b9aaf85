using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // Finds the 3D colliders along the ray through the pointer from its
    // camera (the camera on its object, else the main camera), nearest
    // first, on the layers both the camera draws and the event mask holds.
    // Main thread only.
    [ComponentMenu("Event/Physics Raycaster")]
    [RequiredComponent(typeof(Camera))]
    public class PhysicsRaycaster : BaseRaycaster
    {
        // Every layer.
        protected const int kNoEventMaskSet = -1;

        protected Camera m_EventCamera;

        [SerializeField] protected LayerMask m_EventMask = kNoEventMaskSet;

        protected PhysicsRaycaster() { }

        // Cached on first use; fetched again only once the cached one is destroyed.
        public override Camera eventCamera
        {
            get
            {
                if (m_EventCamera == null)
                    m_EventCamera = GetComponent<Camera>();
                return m_EventCamera != null ? m_EventCamera : Camera.main;
            }
        }

        // The event camera's depth, truncated; 16777215 without a camera.
        public virtual int depth { get { return eventCamera != null ? (int)eventCamera.depth : 0xFFFFFF; } }

        public int finalEventMask { get { return eventCamera != null ? eventCamera.cullingMask & m_EventMask : kNoEventMaskSet; } }

        public LayerMask eventMask { get { return m_EventMask; } set { m_EventMask = value; } }

        // The ray through the pointer and its length from the near to the far clip plane.
        protected bool ComputeRay(PointerEventData eventData, out Ray ray, out float distance)
        {
            Camera camera = eventCamera;
            if (camera == null)
            {
                ray = new Ray();
                distance = 0;
                return false;
            }
            ray = camera.ScreenPointToRay(eventData.position);
            distance = camera.farClipPlane - camera.nearClipPlane;
            return true;
        }

        public override void Raycast(PointerEventData eventData, List<RaycastResult> resultAppendList)
        {
            Ray ray;
            float distance;
            if (!ComputeRay(eventData, out ray, out distance))
                return;
            RaycastHit[] hits = Physics.RaycastAll(ray, distance, finalEventMask);
            if (hits.Length > 1)
                System.Array.Sort(hits, (r1, r2) => r1.distance.CompareTo(r2.distance));
            for (int b = 0; b < hits.Length; ++b)
            {
                RaycastResult result = new RaycastResult
                {
                    gameObject = hits[b].collider.gameObject,
                    module = this,
                    distance = hits[b].distance,
                    worldPosition = hits[b].point,
                    worldNormal = hits[b].normal,
                    screenPosition = eventData.position,
                    index = resultAppendList.Count,
                    sortingLayer = 0,
                    sortingOrder = 0
                };
                resultAppendList.Add(result);
            }
        }
    }
}
