using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // A clip target that notes what its mask gives it: "clip x,y,w,h valid"
    // for a clip rect and "cull" for a cull request.
    public class ClipTarget : MonoBehaviour, IClippable
    {
        public readonly List<string> calls = new List<string>();

        public string Take()
        {
            string text = string.Join(" | ", calls.ToArray());
            calls.Clear();
            return text;
        }

        public void RecalculateClipping() { calls.Add("recalculate"); }
        public RectTransform rectTransform { get { return (RectTransform)transform; } }
        public void Cull(Rect clipRect, bool validRect) { calls.Add("cull"); }

        public void SetClipRect(Rect clipRect, bool validRect)
        {
            calls.Add("clip " + clipRect.x + "," + clipRect.y + "," + clipRect.width + "," + clipRect.height + " " + validRect);
        }
    }

    // Rect masks on the overlay canvas (canvas space is centred on the
    // screen's centre, (160, 240) in screen pixels): nested masks, the
    // search's end at a canvas, parent changes, and the raycast filter.
    public static class RectMask2DCases
    {
        static RectMask2D Mask(string name, float size, Transform parent = null, float x = 0)
        {
            return UIScene.Make(name, size, size, parent, x).AddComponent<RectMask2D>();
        }

        static ClipTarget Target(RectMask2D mask)
        {
            ClipTarget target = UIScene.Make(mask.name + " target", 10, 10, mask.transform).AddComponent<ClipTarget>();
            mask.AddClippable(target);
            target.Take();
            return target;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                // The clippers run in the canvas update, whose registry starts on first use.
                t.That(!CanvasUpdateRegistry.IsRebuildingLayout(), "no update is running");
                RectMask2D outer = Mask("Outer", 200);
                RectMask2D inner = Mask("Inner", 100, outer.transform, 80);
                ClipTarget target = Target(inner);
                Canvas.ForceUpdateCanvases();
                t.Same(target.Take(), "clip 30,-50,70,100 True | cull", "nested masks: the target gets the overlap of both");
                Canvas.ForceUpdateCanvases();
                t.Same(target.Take(), "cull", "an unchanged rect is not sent again; the cull request comes every update");

                // The inner mask follows the outer one being switched off and on.
                outer.enabled = false;
                Canvas.ForceUpdateCanvases();
                t.Same(target.Take(), "recalculate | clip 30,-50,100,100 True | cull", "the outer mask switched off: the inner mask's rect alone");
                outer.enabled = true;
                Canvas.ForceUpdateCanvases();
                t.Same(target.Take(), "recalculate | clip 30,-50,70,100 True | cull", "and on again: the overlap of both");

                inner.transform.SetParent(UIScene.canvas.transform, false);
                Canvas.ForceUpdateCanvases();
                t.Same(target.Take(), "clip 30,-50,100,100 True | cull", "moved out from under the outer mask: its own rect only");
                ((RectTransform)inner.transform).sizeDelta = new Vector2(0, 100);
                Canvas.ForceUpdateCanvases();
                t.Same(target.Take(), "clip 0,0,0,0 False | cull", "a mask of zero width: an empty rect, not valid");
                ((RectTransform)inner.transform).sizeDelta = new Vector2(100, 100);
                Canvas.ForceUpdateCanvases();
                t.Same(target.Take(), "clip 30,-50,100,100 True | cull", "its width back: its rect again");
                inner.transform.SetParent(outer.transform, false);
                ((RectTransform)inner.transform).anchoredPosition = new Vector2(300, 0);
                Canvas.ForceUpdateCanvases();
                t.Same(target.Take(), "clip 0,0,0,0 False | cull", "back under it, but disjoint: an empty rect, not valid");

                GameObject sub = UIScene.Make("Sub", 100, 100, outer.transform, 80);
                sub.AddComponent<Canvas>();
                RectMask2D onCanvas = sub.AddComponent<RectMask2D>();
                ClipTarget subTarget = Target(onCanvas);
                Canvas.ForceUpdateCanvases();
                t.Same(subTarget.Take(), "clip -50,-50,100,100 True | cull",
                       "a mask on an object with a canvas looks no further: its rect alone, in its own canvas's space");

                onCanvas.RemoveClippable(subTarget);
                t.Same(subTarget.Take(), "clip 0,0,0,0 False", "a target that leaves is told to clip no more");
                onCanvas.AddClippable(null);
                onCanvas.RemoveClippable(null);
                Canvas.ForceUpdateCanvases();
                t.Same(subTarget.Take(), "", "and gets nothing after; null targets are ignored");

                // The raycast filter, and a graphic hit under the mask.
                ((RectTransform)inner.transform).anchoredPosition = new Vector2(80, 0);
                Image image = UIScene.Make("Image", 200, 40, inner.transform).AddComponent<Image>();
                Vector2 inside = new Vector2(160 + 80, 240), outside = new Vector2(160 + 20, 240);
                t.That(inner.IsRaycastLocationValid(inside, null) && !inner.IsRaycastLocationValid(outside, null),
                       "the mask takes points inside its rect and refuses those outside");
                t.That(image.Raycast(inside, null) && !image.Raycast(outside, null),
                       "so the image under it is hit inside the mask, not where it reaches out of it");
                inner.enabled = false;
                t.That(inner.IsRaycastLocationValid(outside, null) && image.Raycast(outside, null),
                       "a disabled mask clips nothing and refuses nothing");
                inner.enabled = true;
                inner.gameObject.SetActive(false);
                t.That(inner.IsRaycastLocationValid(outside, null), "an inactive one neither");
                UIScene.Destroy(outer.gameObject, inner.gameObject);
            });
        }
    }
}
