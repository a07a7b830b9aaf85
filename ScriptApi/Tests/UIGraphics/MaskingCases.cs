using System;
using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.Rendering;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUITests
{
    // Records the masking and clipping notices it gets.
    public class NoticeProbe : MonoBehaviour, IMaskable, IClippable
    {
        public static readonly List<string> notices = new List<string>();

        public void RecalculateMasking() { notices.Add("masking " + name); }
        public void RecalculateClipping() { notices.Add("clipping " + name); }
        public RectTransform rectTransform { get { return (RectTransform)transform; } }
        public void Cull(Rect clipRect, bool validRect) { notices.Add("cull " + name + " " + validRect); }
        public void SetClipRect(Rect clipRect, bool validRect) { notices.Add("clip " + name + " " + validRect); }

        public static string Take()
        {
            string text = string.Join(" ", notices.ToArray());
            notices.Clear();
            return text;
        }
    }

    // The stencil material cache, the maskable graphic's stencil depth and
    // material, the mask walks, and culling against clip rectangles.
    public static class MaskingCases
    {
        static string Stencil(Material m)
        {
            return "ref " + m.GetFloat("_StencilRef") + " read " + m.GetFloat("_StencilReadMask") + " write " + m.GetFloat("_StencilWriteMask") +
                   " comp " + m.GetFloat("_StencilCompare") + " pass " + m.GetFloat("_StencilPass") + " colour " + m.GetFloat("_ColorWriteMask") +
                   " clip " + m.GetFloat("_AlphaClip");
        }

        // A mask with an active graphic of its own.
        static GameObject MaskObject(string name, Transform parent = null)
        {
            GameObject gameObject = UIScene.Make(name, 100, 100, parent);
            gameObject.AddComponent<PlainGraphic>();
            gameObject.AddComponent<Mask>();
            return gameObject;
        }

        static void StencilCache(CaseTable t)
        {
            Material baseMaterial = Graphic.defaultGraphicMaterial;
            t.That(ReferenceEquals(StencilMaterial.Add(baseMaterial, 0, StencilOp.Keep, CompareFunction.Always, ColorWriteMask.All), baseMaterial),
                   "stencil ID 0 with all channels: the base material itself");
            StencilMaterial.Remove(baseMaterial);
            t.That(baseMaterial != null, "removing a base material does nothing");
            t.Same(StencilMaterial.Add(null, 1, StencilOp.Replace, CompareFunction.Always, ColorWriteMask.All), (Material)null, "no base: none");

            Material hidden = StencilMaterial.Add(baseMaterial, 0, StencilOp.Keep, CompareFunction.Always, 0);
            t.That(hidden != baseMaterial, "stencil ID 0 without colour: an entry of its own");
            t.Same(hidden.GetFloat("_ColorWriteMask"), 0f, "that writes no colour");
            t.That(hidden.name.Contains("Default UI Material"), "named after the base: " + hidden.name);

            Material first = StencilMaterial.Add(baseMaterial, 1, StencilOp.Replace, CompareFunction.Always, ColorWriteMask.All);
            Material second = StencilMaterial.Add(baseMaterial, 1, StencilOp.Replace, CompareFunction.Always, ColorWriteMask.All);
            t.That(ReferenceEquals(first, second), "the same key twice: the same copy");
            Material otherRead = StencilMaterial.Add(baseMaterial, 1, StencilOp.Replace, CompareFunction.Always, ColorWriteMask.All, 1, 255);
            t.That(otherRead != first, "another read mask: another copy");
            StencilMaterial.Remove(first);
            Frames.Tick(1);
            t.That(first != null, "one of two users gone: the copy stays");
            StencilMaterial.Remove(second);
            Frames.Tick(1);
            t.That(first == null, "the last gone: destroyed at the end of the frame");
            StencilMaterial.Remove(otherRead);

            t.Same(Stencil(StencilMaterial.Add(baseMaterial, 3, StencilOp.Keep, CompareFunction.Equal, ColorWriteMask.All, 3, 255)),
                   "ref 3 read 3 write 255 comp 3 pass 0 colour 15 clip 0", "keep with write mask 255: no alpha clip");
            t.Same(Stencil(StencilMaterial.Add(baseMaterial, 3, StencilOp.Replace, CompareFunction.Equal, ColorWriteMask.All, 3, 0)),
                   "ref 3 read 3 write 0 comp 3 pass 2 colour 15 clip 0", "replace with write mask 0: no alpha clip");
            Material clipping = StencilMaterial.Add(baseMaterial, 3, StencilOp.Replace, CompareFunction.Equal, ColorWriteMask.All, 3, 255);
            t.Same(Stencil(clipping), "ref 3 read 3 write 255 comp 3 pass 2 colour 15 clip 1", "replace with write mask 255: alpha clip");
            StencilMaterial.Add(baseMaterial, 3, StencilOp.Replace, CompareFunction.Equal, ColorWriteMask.All, 3, 255);
            StencilMaterial.Add(baseMaterial, 3, StencilOp.Replace, CompareFunction.Equal, ColorWriteMask.All, 3, 255);
            StencilMaterial.ClearAll();
            Frames.Tick(1);
            t.That(clipping == null && hidden == null, "ClearAll destroys every copy, whatever its count");
            StencilMaterial.Remove(clipping);
            t.That(ReferenceEquals(StencilMaterial.Add(baseMaterial, 0, StencilOp.Keep, CompareFunction.Always, ColorWriteMask.All), baseMaterial),
                   "the cache works on after ClearAll");

            Material plain = new Material(Shader.Find("Hidden/BlitCopy"));
            EngineLog.Clear();
            t.That(ReferenceEquals(StencilMaterial.Add(plain, 1, StencilOp.Replace, CompareFunction.Always, ColorWriteMask.All), plain),
                   "a shader without the stencil properties: the base back");
            string log = EngineLog.Text();
            t.That(log.Contains(plain.name) && log.Contains("_StencilRef"), "with a warning naming it and the property: " + log);
        }

        static void StencilDepth(CaseTable t)
        {
            Material baseMaterial = Graphic.defaultGraphicMaterial;
            GameObject outer = MaskObject("Outer");
            GameObject inner = MaskObject("Inner", outer.transform);
            PlainGraphic graphic = UIScene.Add<PlainGraphic>("Masked", 10, 10, inner.transform);
            Material masked = graphic.materialForRendering;
            t.Same(Stencil(masked), "ref 3 read 3 write 0 comp 3 pass 0 colour 15 clip 0",
                   "two masks above: reference 3, read 3, write 0, Equal, Keep, all colours");
            t.That(ReferenceEquals(graphic.materialForRendering, masked), "rebuilt again: the same shared copy");

            t.Same(Stencil(inner.GetComponent<PlainGraphic>().materialForRendering), "ref 3 read 1 write 3 comp 3 pass 2 colour 15 clip 1",
                   "a graphic that carries a mask itself: no stencil test of its own, only its mask's material");
            GameObject alone = MaskObject("Alone");
            t.Same(Stencil(alone.GetComponent<PlainGraphic>().materialForRendering), "ref 1 read 255 write 255 comp 8 pass 2 colour 15 clip 1",
                   "a mask on its own object and none above: only its mask's material");

            outer.AddComponent<Mask>();
            graphic.RecalculateMasking();
            t.Same(graphic.materialForRendering.GetFloat("_StencilRef"), 3f, "two masks on one transform count once");
            outer.GetComponent<Mask>().enabled = false;
            graphic.RecalculateMasking();
            t.Same(graphic.materialForRendering.GetFloat("_StencilRef"), 3f, "the other enabled mask there still counts");
            outer.GetComponents<Mask>()[1].enabled = false;
            graphic.RecalculateMasking();
            t.Same(Stencil(graphic.materialForRendering), "ref 1 read 1 write 0 comp 3 pass 0 colour 15 clip 0", "a disabled mask does not count");
            outer.GetComponent<Mask>().enabled = true;
            outer.GetComponent<PlainGraphic>().enabled = false;
            graphic.RecalculateMasking();
            t.Same(graphic.materialForRendering.GetFloat("_StencilRef"), 1f, "nor does a mask whose graphic is disabled");
            outer.GetComponent<PlainGraphic>().enabled = true;

            graphic.maskable = false;
            t.That(ReferenceEquals(graphic.materialForRendering, baseMaterial), "not maskable: the base material");
            graphic.maskable = true;
            t.Same(graphic.materialForRendering.GetFloat("_StencilRef"), 3f, "maskable again: the stencil test again");

            GameObject nested = UIScene.Make("Sorted", 100, 100, inner.transform);
            Canvas sorted = nested.AddComponent<Canvas>();
            sorted.overrideSorting = true;
            PlainGraphic inSorted = UIScene.Add<PlainGraphic>("InSorted", 10, 10, nested.transform);
            t.That(ReferenceEquals(inSorted.materialForRendering, baseMaterial), "masks above a canvas that overrides sorting do not count");

            t.That(MaskUtilities.FindRootSortOverrideCanvas(inSorted.transform) == nested.transform, "the sorting root: the overriding canvas");
            t.That(MaskUtilities.FindRootSortOverrideCanvas(graphic.transform) == UIScene.canvas.transform, "else the top-most canvas");
            t.That(MaskUtilities.FindRootSortOverrideCanvas(new GameObject("Free").transform) == null, "none without a canvas above");
            t.That(MaskUtilities.FindRootSortOverrideCanvas(null) == null, "none for none");
            t.Same(MaskUtilities.GetStencilDepth(graphic.transform, graphic.transform), 0, "stopping at itself: depth 0");
            t.Same(MaskUtilities.GetStencilDepth(graphic.transform, inner.transform), 1, "stopping after the inner mask: 1");

            graphic.enabled = false;
            t.Same(graphic.materialForRendering.GetFloat("_StencilRef"), 3f, "disabled graphics still answer");
        }

        static void MaskWalks(CaseTable t)
        {
            GameObject holder = UIScene.Make("Holder");
            RectMask2D parentMask = holder.AddComponent<RectMask2D>();
            PlainGraphic child = UIScene.Add<PlainGraphic>("ClipChild", 10, 10, holder.transform);
            t.That(MaskUtilities.GetRectMaskForClippable(child) == parentMask, "a rect mask on the parent is found");
            child.gameObject.AddComponent<RectMask2D>();
            t.That(MaskUtilities.GetRectMaskForClippable(child) == parentMask, "never one on the clippable's own object");
            GameObject nested = UIScene.Make("NestedCanvas", 100, 100, holder.transform);
            nested.AddComponent<Canvas>();
            PlainGraphic beyond = UIScene.Add<PlainGraphic>("Beyond", 10, 10, nested.transform);
            t.That(MaskUtilities.GetRectMaskForClippable(beyond) == null, "a rect mask above a nested canvas is not found");
            RectMask2D own = nested.AddComponent<RectMask2D>();
            List<RectMask2D> masks = new List<RectMask2D> { parentMask };
            MaskUtilities.GetRectMasksForClip(own, masks);
            t.Same(masks.Count, 1, "a clipper's masks end at its canvas");
            RectMask2D inner = UIScene.Make("InnerClip", 100, 100, holder.transform).AddComponent<RectMask2D>();
            MaskUtilities.GetRectMasksForClip(inner, masks);
            t.That(masks.Count == 2 && masks[0] == inner && masks[1] == parentMask, "nearest first, the clipper itself first");
            inner.enabled = false;
            MaskUtilities.GetRectMasksForClip(inner, masks);
            t.That(masks.Count == 1 && masks[0] == parentMask, "inactive masks are left out");

            GameObject mask = UIScene.Make("Notifier");
            mask.AddComponent<NoticeProbe>().name = "Notifier";
            UIScene.Make("First", 10, 10, mask.transform).AddComponent<NoticeProbe>();
            GameObject hiddenChild = UIScene.Make("Hidden", 10, 10, mask.transform);
            hiddenChild.AddComponent<NoticeProbe>();
            hiddenChild.SetActive(false);
            NoticeProbe.Take();
            MaskUtilities.NotifyStencilStateChanged(mask.transform);
            t.Same(NoticeProbe.Take(), "masking First", "below a mask (not on it, not inactive): told to count its masks again");
            MaskUtilities.Notify2DMaskStateChanged(mask.transform);
            t.Same(NoticeProbe.Take(), "clipping First", "and to find its rect mask again");
        }

        static void Culling(CaseTable t)
        {
            List<bool> events = new List<bool>();
            PlainGraphic graphic = UIScene.Add<PlainGraphic>("Culled");
            graphic.onCullStateChanged.AddListener(events.Add);
            Frames.Tick(1);
            t.That(!graphic.canvasRenderer.hasMoved, "after a frame the graphic has not moved");
            Rect far = new Rect(1000, 1000, 10, 10);
            graphic.Cull(far, true);
            t.Same(graphic.canvasRenderer.cull + " " + string.Join(",", events.ConvertAll(e => e.ToString()).ToArray()), "True True",
                   "a clip rect that misses it culls it, and says so once");
            graphic.Cull(far, true);
            t.Same(events.Count, 1, "the same cull again changes nothing");
            graphic.Cull(new Rect(-100, -100, 200, 200), true);
            t.Same(graphic.canvasRenderer.cull + " " + events.Count + " " + events[events.Count - 1], "False 2 False",
                   "its mask grew over it: shown again although it did not move");
            graphic.Cull(new Rect(50, -50, 10, 100), true);
            t.Same(graphic.canvasRenderer.cull, true, "a clip rect that only touches it culls it");
            graphic.Cull(new Rect(49, -50, 10, 100), true);
            t.Same(graphic.canvasRenderer.cull, false, "one that overlaps by a unit does not");

            PlainGraphic invalid = UIScene.Add<PlainGraphic>("Invalid");
            List<bool> invalidEvents = new List<bool>();
            invalid.onCullStateChanged.AddListener(invalidEvents.Add);
            invalid.Cull(new Rect(-100, -100, 200, 200), false);
            ((RectTransform)invalid.transform).anchoredPosition = new Vector2(5, 5);
            t.That(invalid.canvasRenderer.hasMoved, "moved");
            invalid.Cull(new Rect(-100, -100, 200, 200), false);
            t.Same(invalid.canvasRenderer.cull + " " + invalidEvents.Count, "True 1", "no valid rect culls; again after moving raises nothing");

            // Joining a rect mask culls against its last rectangle at once (none yet: not valid).
            GameObject holder = UIScene.Make("Clipper");
            PlainGraphic joining = UIScene.Add<PlainGraphic>("Joining", 10, 10, holder.transform);
            PlainGraphic unmaskable = UIScene.Add<PlainGraphic>("Unmaskable", 10, 10, holder.transform);
            unmaskable.maskable = false;
            Frames.Tick(1);
            holder.AddComponent<RectMask2D>();
            joining.RecalculateClipping();
            t.Same(joining.canvasRenderer.cull, true, "a graphic that joins a rect mask culls at once, moved or not");
            Frames.Tick(1);
            t.Same(joining.canvasRenderer.cull, false, "and is shown once the mask has clipped to a rect that holds it");
            unmaskable.RecalculateClipping();
            unmaskable.enabled = false;
            unmaskable.enabled = true;
            t.Same(unmaskable.canvasRenderer.cull, false, "a graphic that is not maskable joins no rect mask");
            LeavingARectMask(t);
        }

        // A graphic its rect mask had culled is shown again whichever way it
        // leaves the mask: nothing clips it any more, and no later cull comes.
        static void LeavingARectMask(CaseTable t)
        {
            var ways = new[]
            {
                new { way = "the mask is switched off", leave = (System.Action<RectMask2D, MaskableGraphic>)((m, g) => m.enabled = false) },
                new { way = "it moves out from under the mask", leave = (System.Action<RectMask2D, MaskableGraphic>)((m, g) => g.transform.SetParent(UIScene.canvas.transform, true)) },
                new { way = "it stops being maskable", leave = (System.Action<RectMask2D, MaskableGraphic>)((m, g) => { g.maskable = false; g.RecalculateClipping(); }) },
                new { way = "it is disabled and enabled again unmaskable", leave = (System.Action<RectMask2D, MaskableGraphic>)((m, g) => { g.maskable = false; g.enabled = false; g.enabled = true; }) },
            };
            foreach (var row in ways)
            {
                GameObject clipper = UIScene.Make("Clip " + row.way, 40, 40);
                RectMask2D mask = clipper.AddComponent<RectMask2D>();
                PlainGraphic outside = UIScene.Add<PlainGraphic>("Outside " + row.way, 10, 10, clipper.transform);
                ((RectTransform)outside.transform).anchoredPosition = new Vector2(100, 0);
                Frames.Tick(1);
                t.Same(outside.canvasRenderer.cull, true, "outside its rect mask a graphic is culled, before " + row.way);
                row.leave(mask, outside);
                Frames.Tick(1);
                t.Same(outside.canvasRenderer.cull, false, "and shown again when " + row.way);
                KyvexEngine.Object.DestroyImmediate(outside.gameObject);
                KyvexEngine.Object.DestroyImmediate(clipper);
            }
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Frames.Tick(2);
                StencilCache(t);
                StencilDepth(t);
                MaskWalks(t);
                Culling(t);
            });
        }
    }
}
