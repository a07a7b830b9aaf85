using System;
using KyvexEngine;

namespace KyvexEngineTests
{
    // The UI module's bindings as scripts reach them, over managed objects
    // without a native object: every instance binding raises the
    // null-reference exception with an empty message, and the static
    // screen-point operations take null objects as none.
    public static class UIBindingCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                var canvas = new Canvas();
                var group = new CanvasGroup();
                var renderer = new CanvasRenderer();
                var instanceCalls = new Action[]
                {
                    () => { var v = canvas.renderMode; },
                    () => { var v = canvas.isRootCanvas; },
                    () => { var v = canvas.worldCamera; },
                    () => { var v = canvas.scaleFactor; },
                    () => canvas.scaleFactor = 2,
                    () => { var v = canvas.referencePixelsPerUnit; },
                    () => canvas.referencePixelsPerUnit = 2,
                    () => { var v = canvas.pixelPerfect; },
                    () => { var v = canvas.renderOrder; },
                    () => { var v = canvas.overrideSorting; },
                    () => canvas.overrideSorting = true,
                    () => { var v = canvas.sortingOrder; },
                    () => canvas.sortingOrder = 1,
                    () => { var v = canvas.sortingLayerID; },
                    () => canvas.sortingLayerID = 1,
                    () => { var v = canvas.cachedSortingLayerValue; },
                    () => { var v = group.alpha; },
                    () => group.alpha = 0.5f,
                    () => { var v = group.interactable; },
                    () => { var v = group.blocksRaycasts; },
                    () => { var v = group.ignoreParentGroups; },
                    () => group.IsRaycastLocationValid(Vector2.zero, null),
                    () => renderer.SetColor(Color.white),
                    () => renderer.GetColor(),
                    () => renderer.EnableRectClipping(new Rect(0, 0, 1, 1)),
                    () => renderer.DisableRectClipping(),
                    () => renderer.hasPopInstruction = true,
                    () => { var v = renderer.materialCount; },
                    () => renderer.materialCount = 1,
                    () => renderer.SetMaterial(null, 0),
                    () => renderer.SetMaterial(null, (Texture)null),
                    () => renderer.popMaterialCount = 1,
                    () => renderer.SetPopMaterial(null, 0),
                    () => renderer.SetTexture(null),
                    () => renderer.SetMesh(null),
                    () => renderer.Clear(),
                    () => { var v = renderer.cull; },
                    () => renderer.cull = true,
                    () => { var v = renderer.absoluteDepth; },
                    () => { var v = renderer.hasMoved; },
                };
                for (int i = 0; i < instanceCalls.Length; i++)
                    t.Raises<NullReferenceException>(instanceCalls[i], "instance binding " + i + " without a native object", "");

                t.That(!RectTransformUtility.RectangleContainsScreenPoint(null, Vector2.zero, null), "containment in a null rectangle");
                t.That(!RectTransformUtility.RectangleContainsScreenPoint(new RectTransform(), Vector2.zero, new Camera()),
                       "containment in a destroyed rectangle");
                Vector2 point = new Vector2(10.3f, 4.2f);
                t.Same(RectTransformUtility.PixelAdjustPoint(point, null, null), point, "pixel adjust without element or canvas");
                t.Same(RectTransformUtility.PixelAdjustPoint(point, new RectTransform(), canvas), point,
                       "pixel adjust with a destroyed element and canvas");
                t.Same(RectTransformUtility.PixelAdjustRect(null, canvas), new Rect(0, 0, 0, 0), "pixel adjust of a null rectangle");
            });
        }
    }
}
