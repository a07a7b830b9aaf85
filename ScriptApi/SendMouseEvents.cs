// Mouse messages to the scene object under the pointer, driven once per
// frame by the player loop. Three slots are tracked apart: the GUI element
// under the pointer (through each camera's GUI layer), the 3D collider and
// the 2D collider. Later cameras override earlier ones. Main thread only.
namespace KyvexEngine
{
    internal class SendMouseEvents
    {
        struct MouseHit
        {
            public GameObject target;
            public Camera camera;

            public MouseHit(GameObject target, Camera camera)
            {
                this.target = target;
                this.camera = camera;
            }

            public void SendMessage(string name) { target.SendMessage(name, null, SendMessageOptions.DontRequireReceiver); }

            // Both alive (a destroyed object counts as none).
            public static bool IsSet(MouseHit hit) { return hit.target != null && hit.camera != null; }

            public static bool IsSame(MouseHit a, MouseHit b) { return a.target == b.target && a.camera == b.camera; }
        }

        const int kGUIElementSlot = 0;
        const int kPhysicsSlot = 1;
        const int kPhysics2DSlot = 2;
        const int kSlotCount = 3;

        static bool mouseUsed;
        static readonly MouseHit[] lastHit = new MouseHit[kSlotCount];
        static readonly MouseHit[] mouseDownHit = new MouseHit[kSlotCount];
        static readonly MouseHit[] currentHit = new MouseHit[kSlotCount];
        static Camera[] cameras;

        // The GUI claimed the mouse since the last dispatch: nothing is hit in the next one.
        static void SetMouseMoved() { mouseUsed = true; }

        static void DoSendMouseEvents(int skipRenderTextureCameras)
        {
            Vector3 mousePosition = Input.mousePosition;
            int count = Camera.allCamerasCount;
            if (cameras == null || cameras.Length != count)
                cameras = new Camera[count];
            Camera.GetAllCameras(cameras);
            for (int i = 0; i < kSlotCount; ++i)
                currentHit[i] = new MouseHit();
            if (!mouseUsed)
            {
                foreach (Camera camera in cameras)
                    HitThrough(camera, mousePosition, skipRenderTextureCameras != 0);
            }
            for (int i = 0; i < kSlotCount; ++i)
                SendSlotEvents(i, currentHit[i]);
            mouseUsed = false;
        }

        static void HitThrough(Camera camera, Vector3 mousePosition, bool skipRenderTextureCameras)
        {
            if (camera == null || (skipRenderTextureCameras && camera.targetTexture != null) ||
                !camera.pixelRect.Contains(mousePosition))
                return;
            GUILayer layer = camera.GetComponent<GUILayer>();
            if (layer != null)
            {
                GUIElement element = layer.HitTest(mousePosition);
                currentHit[kGUIElementSlot] = element != null ? new MouseHit(element.gameObject, camera) : new MouseHit();
            }
            if (camera.eventMask == 0)
                return;
            Ray ray = camera.ScreenPointToRay(mousePosition);
            float z = ray.direction.z;
            float distance = Mathf.Approximately(0.0f, z) ? Mathf.Infinity : Mathf.Abs((camera.farClipPlane - camera.nearClipPlane) / z);
            int mask = camera.cullingMask & camera.eventMask;
            bool clearsBehind = camera.clearFlags == CameraClearFlags.Skybox || camera.clearFlags == CameraClearFlags.SolidColor;
            GameObject hit3D = camera.RaycastTry(ray, distance, mask);
            if (hit3D != null)
                currentHit[kPhysicsSlot] = new MouseHit(hit3D, camera);
            else if (clearsBehind)
                currentHit[kPhysicsSlot] = new MouseHit();
            GameObject hit2D = camera.RaycastTry2D(ray, distance, mask);
            if (hit2D != null)
                currentHit[kPhysics2DSlot] = new MouseHit(hit2D, camera);
            else if (clearsBehind)
                currentHit[kPhysics2DSlot] = new MouseHit();
        }

        static void SendSlotEvents(int i, MouseHit hit)
        {
            bool down = Input.GetMouseButtonDown(0);
            bool held = Input.GetMouseButton(0);
            if (down)
            {
                if (MouseHit.IsSet(hit))
                {
                    mouseDownHit[i] = hit;
                    mouseDownHit[i].SendMessage(ScriptApiTexts.OnMouseDown);
                }
            }
            else if (!held)
            {
                if (MouseHit.IsSet(mouseDownHit[i]))
                {
                    if (MouseHit.IsSame(hit, mouseDownHit[i]))
                        mouseDownHit[i].SendMessage(ScriptApiTexts.OnMouseUpAsButton);
                    mouseDownHit[i].SendMessage(ScriptApiTexts.OnMouseUp);
                    mouseDownHit[i] = new MouseHit();
                }
            }
            else if (MouseHit.IsSet(mouseDownHit[i]))
            {
                mouseDownHit[i].SendMessage(ScriptApiTexts.OnMouseDrag);
            }

            if (MouseHit.IsSame(hit, lastHit[i]))
            {
                if (MouseHit.IsSet(hit))
                    hit.SendMessage(ScriptApiTexts.OnMouseOver);
            }
            else
            {
                if (MouseHit.IsSet(lastHit[i]))
                    lastHit[i].SendMessage(ScriptApiTexts.OnMouseExit);
                if (MouseHit.IsSet(hit))
                {
                    hit.SendMessage(ScriptApiTexts.OnMouseEnter);
                    hit.SendMessage(ScriptApiTexts.OnMouseOver);
                }
            }
            lastHit[i] = hit;
        }
    }
}
