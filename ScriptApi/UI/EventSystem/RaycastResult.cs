using System.Text;

namespace KyvexEngine.UI
{
    // One hit under a pointer as a raycaster reports it: the object, the
    // raycaster, and the keys the event system orders hits by (camera
    // distance, the position in the raycaster's output, drawing depth,
    // sorting layer ID and order). A value: copied into lists and pointer
    // records.
    public struct RaycastResult
    {
        public GameObject gameObject;
        public BaseRaycaster module;
        public float distance;
        public float index;           // the result list's count when the raycaster appended it
        public int depth;             // drawing depth, front greater; 0 when unknown
        public int sortingLayer;      // a sorting-layer ID
        public int sortingOrder;
        public Vector3 worldPosition;
        public Vector3 worldNormal;
        public Vector2 screenPosition; // the pointer position that was cast

        public bool isValid { get { return module != null && gameObject != null; } }

        // Nothing hit; the normal points up.
        public void Clear()
        {
            gameObject = null;
            module = null;
            distance = 0;
            index = 0;
            depth = 0;
            sortingLayer = 0;
            sortingOrder = 0;
            worldNormal = Vector3.up;
            worldPosition = Vector3.zero;
            screenPosition = Vector2.zero;
        }

        public override string ToString()
        {
            if (!isValid)
                return "";
            StringBuilder text = new StringBuilder();
            text.AppendLine("gameObject: " + gameObject);
            text.AppendLine("module: " + module);
            text.AppendLine("camera: " + module.GetComponent<Camera>());
            text.AppendLine("distance: " + distance);
            text.AppendLine("index: " + index);
            text.AppendLine("depth: " + depth);
            text.AppendLine("worldNormal: " + worldNormal);
            text.AppendLine("worldPosition: " + worldPosition);
            text.AppendLine("screenPosition: " + screenPosition);
            text.AppendLine("module.sortOrderPriority: " + module.sortOrderPriority);
            text.AppendLine("module.renderOrderPriority: " + module.renderOrderPriority);
            text.AppendLine("sortingLayer: " + sortingLayer);
            text.Append("sortingOrder: " + sortingOrder);
            return text.ToString();
        }
    }
}
