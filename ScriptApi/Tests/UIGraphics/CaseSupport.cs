using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexUITests
{
    // Frames of the engine, run from a table: each is 0.02 s of unscaled
    // game time (0.01 s scaled: the case data's time scale is 0.5). A frame
    // runs the canvas update (graphic rebuilds) and the canvases' sync.
    public static class Frames
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Tick(int count);
    }

    // The engine log's messages since the last Clear, one a line.
    public static class EngineLog
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string Text();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Clear();
    }

    // The case data's sprites and textures (see CaseData.txt).
    public class UIGraphicsAssets : MonoBehaviour
    {
        public Sprite bordered;    // 32 x 32, border 8: red edge, blue centre
        public Sprite wide;        // 200 x 100 at 100 pixels a unit
        public Sprite padded;      // 100 x 20, padding (10, 0, 10, 0), packed tightly
        public Sprite ramp;        // 11 x 1 Alpha8 ramp: alpha 0, 26, 51, 77, 102, 128, ... 255
        public Sprite rampSliced;  // the same, border (2, 0, 2, 0)
        public Sprite locked;      // over a texture scripts may not read
        public Sprite orphan;      // its texture is missing
        public Sprite thick;       // 64 x 64, border 30
        public Sprite tile;        // 10 x 10, no border
        public Sprite sliver;      // 1 x 64 at 10000 pixels a unit
        public Texture2D square;   // 256 x 128
    }

    // The scene the tables build in, and texts of what graphics made.
    public static class UIScene
    {
        public static UIGraphicsAssets assets { get { return GameObject.Find("Assets").GetComponent<UIGraphicsAssets>(); } }
        public static Canvas canvas { get { return GameObject.Find("Canvas").GetComponent<Canvas>(); } }

        // A UI object under the parent (the scene's canvas when none), its
        // rect size x size around its pivot at the parent's centre.
        public static GameObject Make(string name, float width = 100, float height = 100, Transform parent = null)
        {
            GameObject gameObject = new GameObject(name, typeof(RectTransform));
            RectTransform rect = (RectTransform)gameObject.transform;
            rect.SetParent(parent != null ? parent : canvas.transform, false);
            rect.anchorMin = rect.anchorMax = new Vector2(0.5f, 0.5f);
            rect.anchoredPosition = Vector2.zero;
            rect.pivot = new Vector2(0.5f, 0.5f);
            rect.sizeDelta = new Vector2(width, height);
            return gameObject;
        }

        public static T Add<T>(string name, float width = 100, float height = 100, Transform parent = null) where T : Component
        {
            return Make(name, width, height, parent).AddComponent<T>();
        }

        // The graphic stages of the canvas update, at once.
        public static void Rebuild() { Canvas.ForceUpdateCanvases(); }

        public static string V(Vector2 v) { return v.x + "," + v.y; }
        public static string R(Rect r) { return r.x + "," + r.y + "," + r.width + "," + r.height; }
    }

    // A mesh modifier that describes the mesh it is handed: what a graphic
    // populated, just before its canvas renderer takes it.
    public class MeshRecorder : MonoBehaviour, IMeshModifier
    {
        public int calls;
        public int vertexCount;
        public List<Vector3> positions = new List<Vector3>();
        public List<Vector2> uvs = new List<Vector2>();
        public List<Color32> colours = new List<Color32>();
        public int[] indices;

        public void ModifyMesh(Mesh mesh)
        {
            ++calls;
            positions = new List<Vector3>(mesh.vertices);
            uvs = new List<Vector2>(mesh.uv);
            colours = new List<Color32>(mesh.colors32);
            indices = mesh.GetIndices(0);
            vertexCount = positions.Count;
        }

        // "x,y" of each vertex, space-separated (z is always 0 here).
        public string Positions()
        {
            List<string> texts = new List<string>();
            foreach (Vector3 p in positions)
                texts.Add(p.x + "," + p.y);
            return string.Join(" ", texts.ToArray());
        }

        public string Uvs()
        {
            List<string> texts = new List<string>();
            foreach (Vector2 uv in uvs)
                texts.Add(uv.x + "," + uv.y);
            return string.Join(" ", texts.ToArray());
        }

        // The bounds of the vertices: "xMin,yMin-xMax,yMax".
        public string Extent()
        {
            if (positions.Count == 0)
                return "none";
            float x0 = float.MaxValue, y0 = float.MaxValue, x1 = float.MinValue, y1 = float.MinValue;
            foreach (Vector3 p in positions)
            {
                x0 = Math.Min(x0, p.x);
                y0 = Math.Min(y0, p.y);
                x1 = Math.Max(x1, p.x);
                y1 = Math.Max(y1, p.y);
            }
            return x0 + "," + y0 + "-" + x1 + "," + y1;
        }
    }

    // A material modifier that counts the material rebuilds it takes part in.
    public class MaterialRecorder : MonoBehaviour, IMaterialModifier
    {
        public int calls;

        public Material GetModifiedMaterial(Material baseMaterial)
        {
            ++calls;
            return baseMaterial;
        }
    }

    // The plain graphic: the base's quad.
    public class PlainGraphic : MaskableGraphic
    {
    }

    // A raycast filter that refuses every point.
    public class RefusingFilter : MonoBehaviour, ICanvasRaycastFilter
    {
        public bool IsRaycastLocationValid(Vector2 sp, Camera eventCamera) { return false; }
    }
}
