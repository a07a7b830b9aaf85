using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // The canvas scaler on the overlay and world canvases of the 320 x 480
    // screen (each back at factor 1 and 100 pixels per unit after): the three
    // screen modes, world space, what it writes and when, and unusable settings.
    public static class CanvasScalerCases
    {
        static string Values(Canvas canvas) { return canvas.scaleFactor + " " + canvas.referencePixelsPerUnit; }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Canvas canvas = UIScene.canvas;
                canvas.scaleFactor = 3;
                CanvasScaler scaler = canvas.gameObject.AddComponent<CanvasScaler>();
                Frames.Tick(1);
                t.Same(Values(canvas), "3 100", "constant pixel size with the defaults writes nothing: factor 1 is what it last wrote");
                scaler.scaleFactor = 2.5f;
                Frames.Tick(1);
                t.Same(Values(canvas), "2.5 100", "a new factor is written in the next update");

                // The screen is 320 x 480, twice the reference's width and 1.5 times its height.
                scaler.uiScaleMode = CanvasScaler.ScaleMode.ScaleWithScreenSize;
                scaler.referenceResolution = new Vector2(160, 320);
                var rows = new[]
                {
                    new { mode = CanvasScaler.ScreenMatchMode.MatchWidthOrHeight, match = 0f, factor = 2f },
                    new { mode = CanvasScaler.ScreenMatchMode.MatchWidthOrHeight, match = 1f, factor = 1.5f },
                    new { mode = CanvasScaler.ScreenMatchMode.MatchWidthOrHeight, match = 0.5f, factor = Mathf.Sqrt(3) },
                    new { mode = CanvasScaler.ScreenMatchMode.Expand, match = 0f, factor = 1.5f },
                    new { mode = CanvasScaler.ScreenMatchMode.Shrink, match = 0f, factor = 2f },
                    new { mode = (CanvasScaler.ScreenMatchMode)7, match = 0f, factor = 2f },
                };
                foreach (var row in rows)
                {
                    scaler.screenMatchMode = row.mode;
                    scaler.matchWidthOrHeight = row.match;
                    Frames.Tick(1);
                    t.Near(canvas.scaleFactor, row.factor, 1e-5f, "screen size, match mode " + row.mode + ", weight " + row.match);
                }

                EngineLog.Clear();
                foreach (Vector2 bad in new[] { new Vector2(0, 600), new Vector2(800, float.PositiveInfinity), new Vector2(float.NaN, 600) })
                {
                    scaler.referenceResolution = bad;
                    Frames.Tick(2);
                    t.Same(canvas.scaleFactor, 2f, "a reference resolution of " + bad + " leaves the factor as it was");
                }
                string log = EngineLog.Text();
                int reports = log.Split(new[] { "reference resolution" }, System.StringSplitOptions.None).Length - 1;
                t.Same(reports, 1, "and is reported once while it stays unusable: " + log);
                scaler.referenceResolution = new Vector2(320, 480);
                Frames.Tick(1);
                t.Same(canvas.scaleFactor, 1f, "a usable one scales again");

                // Constant physical size.
                scaler.uiScaleMode = CanvasScaler.ScaleMode.ConstantPhysicalSize;
                ScreenDensity.Set(326);
                Frames.Tick(1);
                t.Near(canvas.scaleFactor, 326f / 72, 1e-5f, "points at 326 dpi: about 4.528");
                t.Same(canvas.referencePixelsPerUnit, 75f, "and 100 x 72 / 96 = 75 reference pixels per unit");
                ScreenDensity.Set(0);
                Frames.Tick(1);
                t.Near(canvas.scaleFactor, 96f / 72, 1e-5f, "a screen reporting 0 dpi: the fallback 96");
                ScreenDensity.Set(326);
                Frames.Tick(1);
                ScreenDensity.Set(-1);
                Frames.Tick(1);
                t.Near(canvas.scaleFactor, 96f / 72, 1e-5f, "a device of an unknown model, reporting -1 dpi: the fallback 96 too");
                scaler.physicalUnit = CanvasScaler.Unit.Millimeters;
                Frames.Tick(1);
                t.Near(canvas.scaleFactor, 96f / 25.4f, 1e-5f, "in millimetres");
                ScreenDensity.Set(-1);

                scaler.enabled = false;
                t.Same(Values(canvas), "1 100", "disabling restores factor 1 and 100 pixels per unit");

                Canvas nested = new GameObject("Nested").AddComponent<Canvas>();
                nested.transform.SetParent(canvas.transform, false);
                canvas.scaleFactor = 1.25f;
                CanvasScaler nestedScaler = nested.gameObject.AddComponent<CanvasScaler>();
                nestedScaler.scaleFactor = 3;
                Frames.Tick(1);
                t.Same(canvas.scaleFactor, 1.25f, "a scaler on a nested canvas does nothing");
                canvas.scaleFactor = 1;
                UIScene.Destroy(nested.gameObject);
                KyvexEngine.Object.DestroyImmediate(scaler);

                Canvas world = UIScene.CanvasNamed("WorldCanvas");
                CanvasScaler worldScaler = world.gameObject.AddComponent<CanvasScaler>();
                worldScaler.uiScaleMode = CanvasScaler.ScaleMode.ScaleWithScreenSize;
                worldScaler.dynamicPixelsPerUnit = 4;
                Frames.Tick(1);
                t.Same(world.scaleFactor, 4f, "a world canvas takes the dynamic pixels per unit, whatever the mode");
                KyvexEngine.Object.DestroyImmediate(worldScaler);
                t.Same(world.scaleFactor, 1f, "and gets 1 back when the scaler goes");
            });
        }
    }
}
