using System;
using System.Runtime.CompilerServices;
using KyvexEngine;
using KyvexEngine.Rendering;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUITests
{
    // What a canvas renderer pops after its children: "pop" or "no pop",
    // the pop material count, then each pop material's instance ID.
    public static class RendererProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string PopState(CanvasRenderer renderer);
    }

    // The mask: its stencil-writing and pop materials by nesting depth, the
    // depth limit, showing or hiding its graphic, disabling, and its
    // raycast filter.
    public static class MaskCases
    {
        static string Stencil(Material m)
        {
            return "ref " + m.GetFloat("_StencilRef") + " read " + m.GetFloat("_StencilReadMask") + " write " + m.GetFloat("_StencilWriteMask") +
                   " comp " + m.GetFloat("_StencilCompare") + " pass " + m.GetFloat("_StencilPass") + " colour " + m.GetFloat("_ColorWriteMask");
        }

        static Mask MakeMask(string name, Transform parent = null, float size = 100)
        {
            GameObject gameObject = UIScene.Make(name, size, size, parent);
            gameObject.AddComponent<PlainGraphic>();
            return gameObject.AddComponent<Mask>();
        }

        // The cache's copy for a key, and its settings; the probe's reference is given back.
        static string Cached(int id, StencilOp op, CompareFunction comp, ColorWriteMask colour, int read, int write, out int instanceID)
        {
            Material copy = StencilMaterial.Add(Graphic.defaultGraphicMaterial, id, op, comp, colour, read, write);
            instanceID = copy.GetInstanceID();
            string text = Stencil(copy);
            StencilMaterial.Remove(copy);
            return text;
        }

        static void Outermost(CaseTable t)
        {
            Mask mask = MakeMask("Single");
            CanvasRenderer renderer = mask.graphic.canvasRenderer;
            t.Same(RendererProbe.PopState(renderer), "pop 0", "enabled: a pop instruction, its material not made yet");
            mask.showMaskGraphic = false;
            UIScene.Rebuild();
            t.Same(Stencil(mask.graphic.materialForRendering), "ref 1 read 255 write 255 comp 8 pass 2 colour 0",
                   "a single hidden mask writes stencil 1: Always, Replace, no colour");
            int popID;
            string pop = Cached(1, StencilOp.Zero, CompareFunction.Always, 0, 255, 255, out popID);
            t.Same(pop, "ref 1 read 255 write 255 comp 8 pass 1 colour 0", "its pop material writes 0 (Zero), Always, no colour");
            t.Same(RendererProbe.PopState(renderer), "pop 1 " + popID, "and is the renderer's one pop material");
            mask.showMaskGraphic = true;
            t.Same(mask.graphic.materialForRendering.GetFloat("_ColorWriteMask"), 15f, "shown: all colours");

            int dirty = 0;
            mask.graphic.RegisterDirtyMaterialCallback(() => ++dirty);
            mask.showMaskGraphic = true;
            t.Same(dirty, 0, "showMaskGraphic set to the value it has: the material is not dirtied");
            mask.showMaskGraphic = false;
            t.Same(dirty, 1, "to another value: dirtied once");
            mask.enabled = false;
            UIScene.Rebuild();
            t.Same(RendererProbe.PopState(renderer), "no pop 0", "a disabled mask's graphic pops nothing after its next rebuild");
            t.That(ReferenceEquals(mask.graphic.materialForRendering, Graphic.defaultGraphicMaterial),
                   "and draws with its plain material: in colour, the stencil untouched, although the mask hid it");
            mask.enabled = true;

            GameObject bare = UIScene.Make("NoGraphic");
            Mask graphicless = bare.AddComponent<Mask>();
            Material baseMaterial = Graphic.defaultGraphicMaterial;
            t.That(ReferenceEquals(graphicless.GetModifiedMaterial(baseMaterial), baseMaterial), "a mask without a graphic: the base material");

            // The default scroll view's viewport adds its mask before its image.
            PlainGraphic late = bare.AddComponent<PlainGraphic>();
            UIScene.Rebuild();
            t.Same(RendererProbe.PopState(late.canvasRenderer).Split(' ')[0], "pop",
                   "a graphic added after its mask pops the mask's bit after the children");
        }

        static void Nested(CaseTable t)
        {
            Mask outer = MakeMask("Outer");
            Mask inner = MakeMask("Inner", outer.transform);
            UIScene.Rebuild();
            t.Same(Stencil(inner.graphic.materialForRendering), "ref 3 read 1 write 3 comp 3 pass 2 colour 15",
                   "a mask at depth 1: reference 3, read 1, write 3, Equal, Replace");
            int popID;
            t.Same(Cached(1, StencilOp.Replace, CompareFunction.Equal, 0, 1, 3, out popID), "ref 1 read 1 write 3 comp 3 pass 2 colour 0",
                   "its pop: reference 1, read 1, write 3, Replace, no colour");
            t.Same(RendererProbe.PopState(inner.graphic.canvasRenderer), "pop 1 " + popID, "set as its renderer's pop material");

            PlainGraphic child = UIScene.Add<PlainGraphic>("Child", 10, 10, inner.transform);
            UIScene.Rebuild();
            t.Same(child.materialForRendering.GetFloat("_StencilRef"), 3f, "a graphic below both tests both bits");
            inner.enabled = false;
            t.Same(RendererProbe.PopState(inner.graphic.canvasRenderer), "no pop 0", "disabling clears the pop instruction and its materials");
            UIScene.Rebuild();
            t.Same(Stencil(child.materialForRendering), "ref 1 read 1 write 0 comp 3 pass 0 colour 15",
                   "and the graphics below test only the outer bit at their next rebuild");
            t.Same(RendererProbe.PopState(inner.graphic.canvasRenderer), "no pop 0", "the inner graphic's next rebuild pops nothing either");
            t.Same(Stencil(inner.graphic.materialForRendering), "ref 1 read 1 write 0 comp 3 pass 0 colour 15",
                   "it is now a plain graphic under the outer mask, tested against the outer bit");
            outer.enabled = false;
            UIScene.Rebuild();
            t.That(ReferenceEquals(child.materialForRendering, Graphic.defaultGraphicMaterial), "no mask left: no stencil test");
        }

        // A mask whose graphic is off masks nothing: the graphics below count
        // it no more at their next rebuild, and again once the graphic is back.
        static void MaskGraphicSwitched(CaseTable t)
        {
            Mask mask = MakeMask("Switched");
            PlainGraphic child = UIScene.Add<PlainGraphic>("Below", 10, 10, mask.transform);
            UIScene.Rebuild();
            t.Same(child.materialForRendering.GetFloat("_StencilRef"), 1f, "below a mask: the stencil test of its bit");
            mask.graphic.enabled = false;
            UIScene.Rebuild();
            t.That(ReferenceEquals(child.materialForRendering, Graphic.defaultGraphicMaterial),
                   "the mask's graphic switched off: no stencil test, since nothing writes the bit");
            mask.graphic.enabled = true;
            UIScene.Rebuild();
            t.Same(child.materialForRendering.GetFloat("_StencilRef"), 1f, "switched on again: tested against the bit again");
            KyvexEngine.Object.DestroyImmediate(mask.gameObject);
        }

        static void DepthLimit(CaseTable t)
        {
            Transform parent = null;
            for (int i = 0; i < 8; i++)
                parent = MakeMask("Level" + i, parent).transform;
            Mask ninth = MakeMask("Ninth", parent);
            Material baseMaterial = ninth.graphic.material;
            EngineLog.Clear();
            Material got = ninth.GetModifiedMaterial(baseMaterial);
            string log = EngineLog.Text();
            t.That(ReferenceEquals(got, baseMaterial), "under eight masks: the base material");
            t.Same(log.Split(new[] { "depth limit" }, StringSplitOptions.None).Length - 1, 1, "with the depth error logged once: " + log);
            EngineLog.Clear();
            ninth.GetModifiedMaterial(baseMaterial);
            t.Same(EngineLog.Text().Split(new[] { "depth limit" }, StringSplitOptions.None).Length - 1, 1, "and once again at the next rebuild");
            Mask eighth = parent.GetComponent<Mask>();
            t.Same(Stencil(eighth.graphic.materialForRendering), "ref 255 read 127 write 255 comp 3 pass 2 colour 15",
                   "the eighth mask (depth 7) still takes the last bit");
        }

        // Screen points from the lower-left corner of a rect (overlay canvas: world is screen).
        static Vector2 At(RectTransform rect, float x, float y)
        {
            Vector3[] corners = new Vector3[4];
            rect.GetWorldCorners(corners);
            return new Vector2(corners[0].x + x, corners[0].y + y);
        }

        static void RaycastFilter(CaseTable t)
        {
            Mask mask = MakeMask("Clip", null, 50);
            PlainGraphic child = UIScene.Add<PlainGraphic>("Wide", 200, 50, mask.transform);
            Vector2 inside = At(mask.rectTransform, 25, 25);
            Vector2 outside = At(mask.rectTransform, 60, 25);
            t.That(mask.IsRaycastLocationValid(inside, null) && !mask.IsRaycastLocationValid(outside, null),
                   "the mask accepts points inside its rect only");
            t.That(child.Raycast(inside, null) && !child.Raycast(outside, null), "so a child larger than the mask is hit only inside it");
            mask.enabled = false;
            t.That(mask.IsRaycastLocationValid(outside, null), "a disabled mask refuses nothing");
            t.That(child.Raycast(outside, null), "so the child, now drawn whole, is hit outside the old mask rect too");
            mask.enabled = true;
            mask.gameObject.SetActive(false);
            t.That(mask.IsRaycastLocationValid(outside, null), "nor does a mask on an inactive object");
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Frames.Tick(2);
                Outermost(t);
                Nested(t);
                MaskGraphicSwitched(t);
                DepthLimit(t);
                RaycastFilter(t);
            });
        }
    }
}
