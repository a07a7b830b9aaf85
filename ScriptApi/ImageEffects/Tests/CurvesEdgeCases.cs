using System;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // Colour correction with curves, crease shading and edge detection.
    public static class CurvesEdgeCases
    {
        static readonly string[,] kShaders = {
            { "curvesShader", "Hidden/Color Correction Curves" }, { "depthCurvesShader", "Hidden/Color Correction Curves Depth" },
            { "selectiveShader", "Hidden/Color Correction Selective" }, { "blurShader", "Hidden/Separable Blur" },
            { "depthFetchShader", "Hidden/Crease Depth Fetch" }, { "creaseApplyShader", "Hidden/Crease Apply" },
            { "edgeDetectShader", "Hidden/Edge Detect" }
        };

        static T Make<T>(string name) where T : Component
        {
            T effect = Fixture.CameraObject(name).AddComponent<T>();
            Fixture.SetShaders(effect, kShaders);
            return effect;
        }

        // The strip's row of a 256-wide lookup, as 0..255 values of red.
        static int[] Row(Texture2D strip, int row)
        {
            Color[] pixels = strip.GetPixels();
            int[] values = new int[256];
            for (int x = 0; x < 256; ++x)
                values[x] = Mathf.RoundToInt(pixels[x + row * 256].r * 255);
            return values;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                RenderTexture gradient = Fixture.Gradient(64, 64);
                RenderTexture destination = Fixture.Target(64, 64);
                Color32[] original = Fixture.Read(gradient);

                foreach (Type type in new[] { typeof(ColorCorrectionCurvesEffect), typeof(CreaseShadingEffect), typeof(EdgeDetectionEffect) })
                {
                    GameObject host = Fixture.CameraObject("missing " + type.Name);
                    Component effect = host.AddComponent(type);
                    Fixture.SetShaders(effect, null);
                    Fixture.Call(effect, "Start");
                    t.Same(Fixture.Frame(effect, gradient, destination), "copy src -> dst\n", type.Name + " without its shaders");
                    Object.DestroyImmediate(host);
                }

                // Curves: the default bake is a smooth ramp in every row.
                {
                    ColorCorrectionCurvesEffect effect = Make<ColorCorrectionCurvesEffect>("curves");
                    Fixture.Call(effect, "Start");
                    t.Same(Fixture.Frame(effect, gradient, destination), "blit src -> dst all\n", "the curves' sequence");
                    Texture2D channels = (Texture2D)Fixture.Get(effect, "channelLookup");
                    for (int row = 0; row < 3; ++row)
                    {
                        int[] values = Row(channels, row);
                        bool rising = true;
                        for (int x = 1; x < 256; ++x)
                            rising &= values[x] >= values[x - 1];
                        t.That(values[0] == 0 && values[255] == 255 && rising, "row " + row + " rises smoothly from 0 to 255");
                    }
                    t.That(Fixture.MaxDifference(Fixture.Read(destination), original) > 0, "the default curves grade the image");

                    // A changed curve shows only after RefreshLookups.
                    effect.redCurve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 0));
                    Fixture.Frame(effect, gradient, destination);
                    int redBefore = Fixture.Read(destination)[63 + 32 * 64].r;
                    t.That(redBefore > 200, "before RefreshLookups the old curve still grades: " + redBefore);
                    effect.RefreshLookups();
                    Fixture.Frame(effect, gradient, destination);
                    t.Same((int)Fixture.Read(destination)[63 + 32 * 64].r, 0, "after RefreshLookups the new curve grades");

                    // A script can instead ask for the bake before the next frame.
                    effect.redCurve = new AnimationCurve(new Keyframe(0, 1), new Keyframe(1, 1));
                    effect.refreshPending = true;
                    Fixture.Frame(effect, gradient, destination);
                    t.That(Fixture.Read(destination)[32 * 64].r > 250, "refreshPending bakes the changed curve before the frame");
                    t.Same(effect.refreshPending, false, "the bake clears refreshPending");

                    // Values outside 0..1 are clamped before baking.
                    effect.greenCurve = new AnimationCurve(new Keyframe(0, -1), new Keyframe(1, 2));
                    effect.RefreshLookups();
                    int[] green = Row(channels, 1);
                    t.That(green[0] == 0 && green[30] == 0 && green[255] == 255 && green[225] == 255, "the curve is clamped to 0..1");

                    // Depth correction without requireDepth: OnRenderImage asks for depth.
                    Camera camera = effect.GetComponent<Camera>();
                    camera.depthTextureMode = DepthTextureMode.None;
                    effect.depthCorrection = true;
                    effect.PrepareResources();
                    t.Same(camera.depthTextureMode, DepthTextureMode.None, "the support check asks for no depth");
                    t.Same(Fixture.Frame(effect, gradient, destination), "blit src -> dst all\n", "the depth variant's sequence");
                    t.Same(camera.depthTextureMode, DepthTextureMode.Depth, "OnRenderImage asks for the depth texture");

                    // The depth weight follows the distance: with the near
                    // plane at 1 and the far one at 10, a depth-buffer value
                    // of 227/255 is 5 units away, half the far distance, so
                    // the weight's curve (0 to 1) gives one half there.
                    camera.nearClipPlane = 1;
                    camera.farClipPlane = 10;
                    effect.redCurve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 0));
                    effect.depthRedCurve = new AnimationCurve(new Keyframe(0, 1), new Keyframe(1, 1));
                    effect.refreshPending = true;
                    Fixture.Frame(effect, gradient, destination);
                    ((Material)Fixture.Get(effect, "depthCurvesMaterial")).SetTexture("_CameraDepthTexture",
                        Fixture.Picture(64, 64, (x, y) => new Color(227 / 255.0f, 0, 0, 1)));
                    Fixture.Frame(effect, gradient, destination);
                    int halfway = Fixture.Read(destination)[32 + 32 * 64].r;
                    t.That(Math.Abs(halfway - 128) <= 6, "halfway to the far plane the depth curves weigh one half: " + halfway);

                    effect.selectiveReplace = true;
                    t.Same(Fixture.Frame(effect, gradient, destination),
                           "get t1 64x64 depth 0 format 7\nblit src -> t1 all\nblit t1 -> dst all\nrelease t1\n", "the selective pass");
                    Object.DestroyImmediate(effect.gameObject);
                }

                // Crease shading without smoothing composites against the plain half-size depth.
                {
                    CreaseShadingEffect effect = Make<CreaseShadingEffect>("crease");
                    effect.smoothingSteps = 0;
                    t.Same(Fixture.Frame(effect, gradient, destination),
                           "get t1 64x64 depth 0 format 7\nget t2 32x32 depth 0 format 7\nblit src -> t1 all\ncopy t1 -> t2\n" +
                           "blit src -> dst all\nrelease t1\nrelease t2\n", "smoothingSteps 0");
                    effect.smoothingSteps = 1;
                    string lines = Fixture.Frame(effect, gradient, destination);
                    t.That(lines.Contains("blit t2 -> t3 all\nrelease t2\nget t4 32x32 depth 0 format 7\nblit t3 -> t4 all\nrelease t3\n"),
                           "one smoothing step blurs both ways: " + lines);
                    t.Same(BlitRecorder.LiveTemporaries(), 0, "crease shading gives back its temporaries");
                    Object.DestroyImmediate(effect.gameObject);
                }

                // Edge detection: depth bits per mode, only ever added.
                {
                    EdgeDetectionEffect effect = Make<EdgeDetectionEffect>("edges");
                    Camera camera = effect.GetComponent<Camera>();
                    effect.detectMode = 2;
                    Fixture.Call(effect, "Start");
                    t.Same(Fixture.Frame(effect, gradient, destination), "blit src -> dst pass 2\n", "the mode is the pass");
                    t.Same(camera.depthTextureMode, DepthTextureMode.Depth, "mode 2 uses the depth texture");
                    effect.detectMode = 0;
                    Fixture.Frame(effect, gradient, destination);
                    t.Same(camera.depthTextureMode, DepthTextureMode.Depth | DepthTextureMode.DepthNormals,
                           "mode 0 adds depth and normals next frame; the depth bit stays");
                    camera.depthTextureMode = DepthTextureMode.None;
                    effect.detectMode = 4;
                    effect.RequestDepthTextures();
                    t.Same(camera.depthTextureMode, DepthTextureMode.None, "mode 4 asks for no depth texture of its own");

                    // The colour filter on a hard edge: edge pixels change, the flat sides stay.
                    RenderTexture halves = Fixture.Picture(64, 64, (x, y) => x < 32 ? new Color(0.1f, 0.2f, 0.3f, 1) : new Color(0.9f, 0.8f, 0.7f, 1));
                    Color32[] before = Fixture.Read(halves);
                    t.Same(Fixture.Frame(effect, halves, destination), "blit src -> dst pass 4\n", "mode 4's pass");
                    Color32[] after = Fixture.Read(destination);
                    int row = 20 * 64;
                    t.That(Fixture.MaxDifference(new[] { after[row + 31] }, new[] { before[row + 31] }) > 50 &&
                           Fixture.MaxDifference(new[] { after[row + 32] }, new[] { before[row + 32] }) > 50, "the edge pixels change");
                    t.That(Fixture.MaxDifference(new[] { after[row + 10], after[row + 50] }, new[] { before[row + 10], before[row + 50] }) <= 1,
                           "the flat sides stay unchanged");
                    Object.DestroyImmediate(effect.gameObject);
                }
            });
        }
    }
}
