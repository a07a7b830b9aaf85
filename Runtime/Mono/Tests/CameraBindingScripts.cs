using System;
using KyvexEngine;

namespace KyvexTests
{
    // Calls into the camera bindings; each answers a short text.
    public static class CameraCalls
    {
        static Camera Make(string name)
        {
            return new GameObject(name).AddComponent<Camera>();
        }

        // Two cameras: settings, the render manager's view of them, the
        // clamped rendering path and the refused copy.
        public static string Settings()
        {
            Camera a = Make("A"), b = Make("B");
            try
            {
                a.fieldOfView = 45;
                a.nearClipPlane = 2;
                a.rect = new Rect(0, 0, 0.5f, 1);
                a.renderingPath = (RenderingPath)7;
                string text = a.fieldOfView + "," + a.nearClipPlane + "," + a.farClipPlane + " rect " + a.rect.width +
                              " path " + (int)a.renderingPath;
                a.renderingPath = (RenderingPath)(-4);
                text += "," + (int)a.renderingPath;
                b.CopyFrom(a);
                text += " copy " + b.fieldOfView + " count " + Camera.allCamerasCount;
                Camera[] exact = new Camera[2];
                text += " filled " + Camera.GetAllCameras(exact) + " " + exact[0].name + exact[1].name;
                text += " short " + SceneCalls.Try(() => Camera.GetAllCameras(new Camera[1]));
                text += " null " + SceneCalls.Try(() => Camera.GetAllCameras(null));
                text += " current " + (Camera.current == null ? "none" : Camera.current.name);
                text += " main " + MainName();
                KyvexEngine.Vector3 screen = a.WorldToScreenPoint(new KyvexEngine.Vector3(0, 0, 0));
                text += " on plane " + screen.x + "," + screen.y + "," + screen.z;
                return text;
            }
            finally
            {
                KyvexEngine.Object.DestroyImmediate(a.gameObject);
                KyvexEngine.Object.DestroyImmediate(b.gameObject);
            }
        }

        public static string MainName() { return Camera.main == null ? "none" : Camera.main.name; }

        static string s_PreCulled = "";

        public static void ListenPreCull()
        {
            s_PreCulled = "";
            Camera.preCullCallback = cam => s_PreCulled += cam.name + ";";
        }

        public static string PreCulled()
        {
            Camera.preCullCallback = null;
            return s_PreCulled;
        }

        public static void CopyFromNull()
        {
            Camera a = Make("A");
            a.CopyFrom(null);
            KyvexEngine.Object.DestroyImmediate(a.gameObject);
        }
    }
}
