using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // Finds the 2D colliders along the pointer's ray from the event camera,
    // in the 2D query's order, at any depth. A hit sorts by the sorting
    // layer and order of the sprite renderer on its object; its distance is
    // from the camera to the hit body's (or collider's) transform. Main
    // thread only.
    [ComponentMenu("Event/Physics 2D Raycaster")]
    [RequiredComponent(typeof(Camera))]
    public class Physics2DRaycaster : PhysicsRaycaster
    {
        protected Physics2DRaycaster() { }

        public override void Raycast(PointerEventData eventData, List<RaycastResult> resultAppendList)
        {
            Ray ray;
            float distance;
            if (!ComputeRay(eventData, out ray, out distance))
                return;
            RaycastHit2D[] hits = Physics2D.RaycastAll(ray.origin, ray.direction, distance, finalEventMask);
            for (int b = 0; b < hits.Length; ++b)
            {
                GameObject hitObject = hits[b].collider.gameObject;
                SpriteRenderer sprite = hitObject.GetComponent<SpriteRenderer>();
                RaycastResult result = new RaycastResult
                {
                    gameObject = hitObject,
                    module = this,
                    distance = Vector3.Distance(eventCamera.transform.position, hits[b].transform.position),
                    worldPosition = hits[b].point,
                    worldNormal = hits[b].normal,
                    screenPosition = eventData.position,
                    index = resultAppendList.Count,
                    depth = 0,
                    sortingLayer = sprite != null ? sprite.sortingLayerID : 0,
                    sortingOrder = sprite != null ? sprite.sortingOrder : 0
                };
                resultAppendList.Add(result);
            }
        }
    }
}
