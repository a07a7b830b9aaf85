using System;
using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexTests
{
    // Calls into the UI module's bindings over real canvases, groups and
    // renderers; each answers a short text.
    public static class UICalls
    {
        static string V(Vector2 v) { return v.x + "," + v.y; }
        static string V(KyvexEngine.Vector3 v) { return v.x + "," + v.y + "," + v.z; }
        static string R(Rect r) { return r.x + "," + r.y + "," + r.width + "," + r.height; }

        static string Raised(Action action)
        {
            try
            {
                action();
                return "nothing raised";
            }
            catch (Exception e)
            {
                return e.GetType().Name + " '" + e.Message + "'";
            }
        }

        // The root canvas and one nested in it.
        public static string Canvases(Canvas root, Canvas nested)
        {
            string text = "mode " + (int)root.renderMode + " roots " + root.isRootCanvas + "," + nested.isRootCanvas;
            text += " camera " + (root.worldCamera == null ? "none" : root.worldCamera.name);
            nested.scaleFactor = 3;
            text += " scale " + root.scaleFactor + "," + nested.scaleFactor;
            root.sortingOrder = 32768;
            text += " order " + root.sortingOrder;
            root.sortingOrder = 70000;
            text += "," + root.sortingOrder + " nested order " + nested.sortingOrder;
            return text;
        }

        public static string Group(CanvasGroup group)
        {
            group.alpha = 0.25f;
            return "alpha " + group.alpha + " interactable " + group.interactable + " blocks " + group.blocksRaycasts +
                   " ignores " + group.ignoreParentGroups + " valid " + group.IsRaycastLocationValid(new Vector2(-5, 9), null);
        }

        public static string Renderer(CanvasRenderer renderer, Material material)
        {
            renderer.SetColor(new Color(1, 0.5f, 0.25f, 1));
            Color c = renderer.GetColor();
            string text = "colour " + c.r + "," + c.g + "," + c.b + "," + c.a;
            renderer.SetMaterial(material, (KyvexEngine.Texture)null);
            text += " slots " + renderer.materialCount;
            renderer.materialCount = 3;
            renderer.SetMaterial(null, 2);
            renderer.SetMaterial(material, (KyvexEngine.Texture)null);
            text += "," + renderer.materialCount;
            renderer.cull = true;
            text += " cull " + renderer.cull;
            renderer.cull = false;
            renderer.SetMesh(null);
            renderer.SetTexture(null);
            renderer.EnableRectClipping(new Rect(0, 0, 5, 5));
            renderer.DisableRectClipping();
            return text;
        }

        public static string HasMoved(CanvasRenderer renderer) { return renderer.hasMoved.ToString(); }
        public static void SetColor(CanvasRenderer renderer) { renderer.SetColor(Color.red); }
        public static void Clear(CanvasRenderer renderer) { renderer.Clear(); }

        public static string DestroyedReceiver(CanvasRenderer renderer, Canvas canvas)
        {
            return Raised(() => renderer.SetColor(Color.red)) + " " + Raised(() => { var o = canvas.sortingOrder; });
        }

        // Two 100 x 50 rectangles starting at their pivots: one at the world's
        // origin, one at the origin of an overlay canvas.
        public static string ScreenPoints(RectTransform free, RectTransform rect, Canvas canvas)
        {
            string text = "contains " + RectTransformUtility.RectangleContainsScreenPoint(free, new Vector2(100, 25), null) + "," +
                          RectTransformUtility.RectangleContainsScreenPoint(free, new Vector2(100.01f, 25), null);
            text += " adjusted " + V(RectTransformUtility.PixelAdjustPoint(new Vector2(10.3f, 4.2f), rect, canvas));
            text += " rect " + R(RectTransformUtility.PixelAdjustRect(rect, canvas));
            text += " canvas rect " + R(new RectangularVertexClipper().GetCanvasRect(rect, canvas));
            return text;
        }

        static string Clip(List<RectMask2D> masks)
        {
            bool valid;
            Rect clip = Clipping.FindCullAndClipWorldRect(masks, out valid);
            return R(clip) + " " + valid;
        }

        // Rect masks under one canvas: the outer one at the canvas's origin,
        // the inner one inside it at (50, 10), one far beside the outer, and
        // one of zero width.
        public static string MaskRects(RectTransform outer, RectTransform inner, RectTransform apart,
                                       RectTransform thin)
        {
            RectMask2D outerMask = outer.gameObject.AddComponent<RectMask2D>();
            RectMask2D innerMask = inner.gameObject.AddComponent<RectMask2D>();
            RectMask2D apartMask = apart.gameObject.AddComponent<RectMask2D>();
            RectMask2D thinMask = thin.gameObject.AddComponent<RectMask2D>();
            string text = "none " + Clip(new List<RectMask2D>());
            text += " one " + Clip(new List<RectMask2D> { outerMask });
            text += " nested " + Clip(new List<RectMask2D> { innerMask, outerMask });
            text += " disjoint " + Clip(new List<RectMask2D> { outerMask, apartMask });
            text += " thin " + Clip(new List<RectMask2D> { thinMask });
            return text;
        }

        // A rect mask under no canvas has no canvas space.
        public static string MaskWithoutCanvas(RectTransform rect)
        {
            RectMask2D mask = rect.gameObject.AddComponent<RectMask2D>();
            return Raised(() => { var r = mask.canvasRect; });
        }

        // A rectangle at z 5 facing the screen, then turned edge-on to it.
        public static string PlanePoints(RectTransform rect)
        {
            KyvexEngine.Vector3 world;
            Vector2 local;
            bool hit = RectTransformUtility.ScreenPointToWorldPointInRectangle(rect, new Vector2(10, 20), null, out world);
            string text = "facing " + hit + " " + V(world);
            hit = RectTransformUtility.ScreenPointToLocalPointInRectangle(rect, new Vector2(10, 20), null, out local);
            text += " local " + hit + " " + V(local);
            rect.rotation = new Quaternion(0.5f, 0.5f, 0.5f, 0.5f);  // turns z onto x, exactly
            hit = RectTransformUtility.ScreenPointToWorldPointInRectangle(rect, new Vector2(10, 20), null, out world);
            text += " parallel " + hit + " " + V(world);
            return text;
        }
    }
}

namespace KyvexTests
{
    // Two will-render subscribers, the first of which throws.
    public static class UIWillRender
    {
        static string s_Calls = "";

        static void Fail()
        {
            s_Calls += "fail ";
            throw new InvalidOperationException("will-render subscriber failed");
        }

        static void Later() { s_Calls += "later "; }

        public static void Subscribe()
        {
            Canvas.willRenderCanvases += Fail;
            Canvas.willRenderCanvases += Later;
        }

        public static void Unsubscribe()
        {
            Canvas.willRenderCanvases -= Fail;
            Canvas.willRenderCanvases -= Later;
        }

        public static string Take()
        {
            string calls = s_Calls;
            s_Calls = "";
            return calls;
        }
    }
}

namespace KyvexTests
{
    // The UI behaviour base as the engine drives it: the UI messages reach
    // the overridden hooks by name.
    public class UIMessageProbe : UIBehaviour
    {
        public static string s_Calls = "";

        static void Note(string what) { s_Calls += what + " "; }

        protected override void OnEnable() { Note("enable"); }
        protected override void OnDisable() { Note("disable"); }
        protected override void OnRectTransformDimensionsChange() { Note("dimensions"); }
        protected override void OnBeforeTransformParentChanged() { Note("before-parent"); }
        protected override void OnTransformParentChanged() { Note("parent"); }
        protected override void OnCanvasGroupChanged() { Note("group"); }
        protected override void OnCanvasHierarchyChanged() { Note("canvas"); }

        public static string Take()
        {
            string calls = s_Calls;
            s_Calls = "";
            return calls;
        }

        public static string Liveness(UIMessageProbe probe) { return probe.IsActive() + "," + probe.IsDestroyed(); }
        public static string Destroyed(UIMessageProbe probe) { return probe.IsDestroyed().ToString(); }
    }

    // An element of the canvas update registry that logs its stages.
    public class UIRegistryProbe : ICanvasElement
    {
        static string s_Calls = "";

        public void Rebuild(CanvasUpdate executing) { s_Calls += (int)executing + " "; }
        public KyvexEngine.Transform transform { get { return null; } }
        public bool IsDestroyed() { return false; }

        public static void Register()
        {
            var probe = new UIRegistryProbe();
            CanvasUpdateRegistry.RegisterForLayoutRebuild(probe);
            CanvasUpdateRegistry.RegisterForGraphicRebuild(probe);
        }

        public static string Take()
        {
            string calls = s_Calls;
            s_Calls = "";
            return calls;
        }
    }

    // Records the RectTransforms whose driven properties the engine asks
    // layout scripts to apply again, by game object name.
    public static class ReapplyProbe
    {
        static string s_Calls = "";
        static bool s_Listening;

        static void Record(RectTransform driven) { s_Calls += driven.gameObject.name + " "; }

        public static void Listen()
        {
            if (!s_Listening)
                RectTransform.reapplyDrivenProperties += Record;
            s_Listening = true;
            s_Calls = "";
        }

        public static string Take()
        {
            string calls = s_Calls;
            s_Calls = "";
            return calls;
        }
    }
}
