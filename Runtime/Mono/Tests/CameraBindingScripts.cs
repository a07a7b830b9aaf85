using System;
using System.Reflection;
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
                Camera[] longer = { b, b, b, a };
                text += " longer " + Camera.GetAllCameras(longer) + " " + longer[0].name + longer[1].name +
                        (longer[2] == null ? "-" : longer[2].name) + (longer[3] == null ? "-" : longer[3].name);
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

        // Per-layer cull distances read back; an array of the wrong length is refused.
        public static string LayerCulling()
        {
            Camera c = Make("L");
            try
            {
                float[] distances = new float[32];
                distances[3] = 10;
                distances[31] = 2.5f;
                c.layerCullDistances = distances;
                c.layerCullSpherical = true;
                float[] back = c.layerCullDistances;
                string text = back.Length + " " + back[3] + " " + back[31] + " " + c.layerCullSpherical;
                c.layerCullDistances = new float[3];
                return text + " kept " + c.layerCullDistances[3];
            }
            finally
            {
                KyvexEngine.Object.DestroyImmediate(c.gameObject);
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

        static string s_Rendered = "";

        public static void ListenRender()
        {
            s_Rendered = "";
            Camera.preRenderCallback = cam => s_Rendered += "pre " + cam.name + ";";
            Camera.postRenderCallback = cam => s_Rendered += "post " + cam.name + ";";
        }

        public static string Rendered()
        {
            Camera.preRenderCallback = null;
            Camera.postRenderCallback = null;
            return s_Rendered;
        }

        public static void CopyFromNull()
        {
            Camera a = Make("A");
            a.CopyFrom(null);
            KyvexEngine.Object.DestroyImmediate(a.gameObject);
        }
    
        static string V(KyvexEngine.Vector3 v) { return v.x + "," + v.y + "," + v.z; }

        // Camera.hdr on the forward and the vertex-lit path, asked for or not.
        public static string Hdr()
        {
            Camera c = Make("H");
            try
            {
                string text = "off " + c.hdr;
                c.hdr = true;
                c.renderingPath = RenderingPath.Forward;
                text += " forward " + c.hdr;
                c.renderingPath = RenderingPath.VertexLit;
                return text + " vertex-lit " + c.hdr;
            }
            finally
            {
                KyvexEngine.Object.DestroyImmediate(c.gameObject);
            }
        }

        // The main camera's pixel rectangle and the conversions through it.
        public static string Pixels()
        {
            Camera c = Camera.main;
            c.rect = new Rect(0.25f, 0, 0.5f, 1);
            Rect p = c.pixelRect;
            return p.x + "," + p.width + " size " + c.pixelWidth + "x" + c.pixelHeight + " viewport " +
                   V(c.ScreenToViewportPoint(new KyvexEngine.Vector3(100, 50, 7)));
        }

        // The main camera's GUI layer hit at its centre and outside its viewport.
        public static string GUIHit()
        {
            GUILayer layer = Camera.main.GetComponent<GUILayer>();
            GUIElement hit = layer.HitTest(new KyvexEngine.Vector3(50, 50, 0));
            GUIElement outside = layer.HitTest(new KyvexEngine.Vector3(500, 50, 0));
            return (hit == null ? "null" : hit.name) + " " + (outside == null ? "null" : outside.name);
        }

        // Clear and depth settings, colour and matrices written and read back,
        // and oblique projections (a plane with zero x and y; one that leaves
        // nothing to divide by).
        public static string Settings2()
        {
            Camera c = Make("S");
            try
            {
                c.clearFlags = CameraClearFlags.Depth;
                c.depthTextureMode = (DepthTextureMode)1;
                c.backgroundColor = new Color(0.25f, 0.5f, 0.75f, 1);
                Matrix4x4 m = Matrix4x4.identity;
                m.m03 = 5;
                c.worldToCameraMatrix = m;
                c.projectionMatrix = m;
                string text = (int)c.clearFlags + " " + (int)c.depthTextureMode + " " + c.backgroundColor.b + " view " +
                              c.worldToCameraMatrix.m03 + " proj " + c.projectionMatrix.m03 + " hdr " + c.hdr;
                c.projectionMatrix = Matrix4x4.identity;
                Matrix4x4 o = c.CalculateObliqueMatrix(new Vector4(0, 0, 1, 0));
                text += " oblique " + o.m20 + "," + o.m21 + "," + o.m22 + "," + o.m23;
                Matrix4x4 same = c.CalculateObliqueMatrix(new Vector4(0, 0, 0, 0));
                text += " zero " + same.m20 + "," + same.m21 + "," + same.m22 + "," + same.m23 + " kept " + c.projectionMatrix.m22;
                return text;
            }
            finally
            {
                KyvexEngine.Object.DestroyImmediate(c.gameObject);
            }
        }

        static GameObject Pick(Camera c, string method, KyvexEngine.Vector3 direction, float distance)
        {
            MethodInfo m = typeof(Camera).GetMethod(method, BindingFlags.NonPublic | BindingFlags.Instance);
            return (GameObject)m.Invoke(c, new object[] { new Ray(new KyvexEngine.Vector3(0, 0, 0), direction), distance, 1 });
        }

        // Picking through both raycasts: a tiny distance and a zero direction
        // give null without asking physics; otherwise physics answers.
        public static string Picks()
        {
            Camera c = Make("P");
            try
            {
                c.cullingMask = 0xFF;
                KyvexEngine.Vector3 forward = new KyvexEngine.Vector3(0, 0, 3);
                Func<GameObject, string> name = g => g == null ? "null" : g.name;
                return name(Pick(c, "RaycastTry", forward, 0)) + " " + name(Pick(c, "RaycastTry", new KyvexEngine.Vector3(0, 0, 0), 10)) +
                       " " + name(Pick(c, "RaycastTry", forward, 10)) + " " + name(Pick(c, "RaycastTry2D", forward, 0)) + " " +
                       name(Pick(c, "RaycastTry2D", forward, 10));
            }
            finally
            {
                KyvexEngine.Object.DestroyImmediate(c.gameObject);
            }
        }

        // A manual render while another camera is current.
        public static string RenderBoth()
        {
            Camera c = Make("R");
            try
            {
                c.enabled = false;
                c.Render();
                c.RenderWithShader(null, "RenderType");
                return Camera.current == null ? "none" : Camera.current.name;
            }
            finally
            {
                KyvexEngine.Object.DestroyImmediate(c.gameObject);
            }
        }

        // A destroyed camera copying from nothing only logs.
        public static string CopyFromNullOnDestroyed()
        {
            Camera a = Make("A"), b = Make("B");
            KyvexEngine.Object.DestroyImmediate(a.gameObject);
            string text = SceneCalls.Try(() => { a.CopyFrom(null); return "logged"; }) + " then " +
                          SceneCalls.Try(() => { a.CopyFrom(b); return "copied"; });
            KyvexEngine.Object.DestroyImmediate(b.gameObject);
            return text;
        }
}
}
