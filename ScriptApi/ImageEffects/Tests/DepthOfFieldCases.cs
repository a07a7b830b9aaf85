using System;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // A checkerboard over three planes (near, focus, far) with its depth
    // texture, and the pixel checks both depth-of-field effects share.
    static class FocusScene
    {
        internal const float kNear = 1, kFar = 20, kFocus = 10;
        internal const int kWidth = 96, kHeight = 16;

        static float RawDepth(float z) { return (kFar / z - kFar / kNear) / (1 - kFar / kNear); }

        // Planes at view depths 2 (left third), 10 (middle) and 19 (right).
        internal static RenderTexture Depth()
        {
            RenderTexture depth = new RenderTexture(kWidth, kHeight, 0, RenderTextureFormat.ARGBHalf);
            depth.filterMode = FilterMode.Point;
            Material planes = new Material(Fixture.Find("Hidden/Depth Planes"));
            planes.SetVector("_Depths", new Vector4(RawDepth(2), RawDepth(kFocus), RawDepth(19), 0));
            Graphics.Blit(null, depth, planes, 1);
            Object.DestroyImmediate(planes);
            return depth;
        }

        internal static void SetCamera(Component effect)
        {
            Camera camera = effect.GetComponent<Camera>();
            camera.nearClipPlane = kNear;
            camera.farClipPlane = kFar;
        }

        // The mean channel difference over the columns [x0, x1).
        internal static float MeanDifference(Color32[] a, Color32[] b, int x0, int x1)
        {
            float sum = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = x0; x < x1; ++x)
                {
                    int i = x + y * kWidth;
                    sum += Math.Abs(a[i].r - b[i].r) + Math.Abs(a[i].g - b[i].g) + Math.Abs(a[i].b - b[i].b);
                }
            return sum / (3 * kHeight * (x1 - x0));
        }

        static Color32[] Columns(Color32[] pixels, int x0, int x1)
        {
            Color32[] part = new Color32[kHeight * (x1 - x0)];
            for (int y = 0; y < kHeight; ++y)
                for (int x = x0; x < x1; ++x)
                    part[(x - x0) + y * (x1 - x0)] = pixels[x + y * kWidth];
            return part;
        }

        // The focus plane's cells stay exact; the near and far planes blur.
        internal static void Check(CaseTable t, Color32[] blurred, Color32[] original, string what)
        {
            int third = kWidth / 3;
            // Ten columns off each border, where a neighbour plane's blur, its
            // sprites and the low targets' bilinear upsampling may reach.
            Color32[] focus = Columns(blurred, third + 10, 2 * third - 10), focusBefore = Columns(original, third + 10, 2 * third - 10);
            t.That(Fixture.MaxDifference(focus, focusBefore) == 0, what + ": the focus plane stays exact: " + Fixture.WorstPixel(focus, focusBefore));
            float near = MeanDifference(blurred, original, 0, third - 2), far = MeanDifference(blurred, original, 2 * third + 2, kWidth);
            t.That(near > 40 && far > 40, what + ": the near and far planes blur (mean changes " + near + " and " + far + ")");
        }
    }

    // Lens-blur depth of field: stored clamps, the filter and sprite blur
    // sequences, the compute buffers, the fallback without compute, pixels.
    public static class LensBlurCases
    {
        static LensBlurDepthOfFieldEffect Make(string name)
        {
            LensBlurDepthOfFieldEffect effect = Fixture.CameraObject(name).AddComponent<LensBlurDepthOfFieldEffect>();
            effect.depthOfFieldShader = Fixture.Find("Hidden/Lens Blur Depth Of Field");
            effect.bokehShader = Fixture.Find("Hidden/Lens Blur Bokeh");
            return effect;
        }

        static Material DepthOfFieldMaterial(LensBlurDepthOfFieldEffect effect) { return (Material)Fixture.Get(effect, "depthOfFieldMaterial"); }

        static void PlayCompute(bool on)
        {
            EffectDevice.supportsComputeShaders = () => on;
            EffectDevice.graphicsShaderLevel = () => on ? 50 : 40;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                RenderTexture gradient = Fixture.Gradient(16, 16);
                RenderTexture destination = Fixture.Target(16, 16);
                string f = ((int)gradient.format).ToString();
                try
                {
                    Fixture.ExpectCopiesWithoutShadersOrDepth<LensBlurDepthOfFieldEffect>(t, Make, gradient, destination);
                    {
                        LensBlurDepthOfFieldEffect effect = Make("unsupported bokeh");
                        effect.blurMethod = 1;
                        effect.bokehShader = Fixture.Find("Hidden/Unsupported Here");
                        PlayCompute(true);
                        t.Same(Fixture.Frame(effect, gradient, destination), "copy src -> dst\n", "an unsupported bokeh shader: a copy");
                        t.That(!effect.enabled, "and the effect switches itself off");
                        EffectDevice.Reset();
                        Object.DestroyImmediate(effect.gameObject);
                    }

                    {
                        LensBlurDepthOfFieldEffect effect = Make("clamps");
                        foreach (object[] c in new[] { new object[] { "blurLimit", 0.0f, 0.1f }, new object[] { "lensAperture", -3.0f, 0.0f },
                                                       new object[] { "focusRange", 5.0f, 2.0f }, new object[] { "focusRange", -1.0f, 0.0f } })
                        {
                            typeof(LensBlurDepthOfFieldEffect).GetField((string)c[0]).SetValue(effect, c[1]);
                            Fixture.Frame(effect, gradient, destination);
                            t.Same((float)typeof(LensBlurDepthOfFieldEffect).GetField((string)c[0]).GetValue(effect), (float)c[2], c[0] + " " + c[1] + " is stored as " + c[2]);
                        }
                        effect.blurLimit = 2;
                        effect.lensAperture = 11.5f;
                        effect.focusRange = 0.05f;
                        Fixture.Frame(effect, gradient, destination);
                        Vector4 curve = DepthOfFieldMaterial(effect).GetVector("_CurveParams");
                        t.That(curve.x == 1 && curve.y == 0.05f && Mathf.Abs(curve.z - 1.15f) < 1e-6f, "curve parameters (1, range, aperture / 10, depth): " + curve);

                        // The filter blur: half resolution with the high- and low-quality passes.
                        foreach (int[] c in new[] { new[] { 2, 17, 18 }, new[] { 1, 17, 12 }, new[] { 0, 11, 12 } })
                        {
                            effect.sampleQuality = c[0];
                            t.Same(Fixture.Frame(effect, gradient, destination),
                                   "blit src -> src pass 0\nget t1 8x8 depth 0 format " + f + "\nget t2 8x8 depth 0 format " + f + "\n" +
                                   "blit src -> t1 pass 6\nblit t1 -> t2 pass " + c[1] + "\nblit src -> dst pass " + c[2] + "\nrelease t1\nrelease t2\n",
                                   "sample quality " + c[0] + ": the blur amount, a downsample, the blur and the composite");
                        }
                        t.Same(DepthOfFieldMaterial(effect).GetVector("_BlurOffsets"), new Vector4(16.0f / 8 * 2, 16.0f / 8 * 2, 16.0f / 8 * 2, 16.0f / 8 * 2),
                               "the composite's offsets: the blur width in work texels");
                        effect.sampleQuality = 2;
                        effect.fullResolution = true;
                        string lines = Fixture.Frame(effect, gradient, destination);
                        t.That(lines.Contains("blit src -> dst pass 17\n") && !lines.Contains("pass 6"), "full resolution: one blit writes the destination: " + lines);
                        t.Same(DepthOfFieldMaterial(effect).GetVector("_BlurOffsets"), new Vector4(0, 4, 0.025f, 4), "full resolution doubles the blur width");
                        effect.fullResolution = false;

                        effect.showFocus = true;
                        t.Same(Fixture.Frame(effect, gradient, destination), "blit src -> src pass 0\nblit src -> dst pass 16\n", "showFocus: no temporaries");
                        effect.showFocus = false;

                        effect.blurForeground = true;
                        lines = Fixture.Frame(effect, gradient, destination);
                        t.That(lines.StartsWith("get t1 8x8 depth 0 format " + f + "\nblit src -> t1 pass 4\nget t2 8x8 depth 0 format " + f + "\nblit t1 -> t2 pass 2\n" +
                                                "release t1\nget t3 8x8 depth 0 format " + f + "\nblit t2 -> t3 pass 2\nrelease t2\nblit src -> src pass 13\nrelease t3\n"),
                               "a blurred foreground spreads its blur amount over the image first: " + lines);
                        // The spread's pass carries its width as given, a negative one too.
                        effect.foregroundSpread = -1.5f;
                        Fixture.Call(effect, "WriteBlurAmount", gradient, true);
                        t.Same(DepthOfFieldMaterial(effect).GetVector("_BlurOffsets"), new Vector4(-3, 0, 0, -3), "the foreground spread's offsets (f, 0, 0, f)");
                        effect.foregroundSpread = 1.0f;
                        effect.blurForeground = false;

                        // The sprite blur without compute: the filter blur, nothing made for it.
                        effect.blurMethod = 1;
                        PlayCompute(false);
                        t.That(Fixture.Frame(effect, gradient, destination).Contains("blit t1 -> t2 pass 17\n"), "blurMethod 1 without compute runs the filter blur");
                        t.That(!(Material)Fixture.Get(effect, "bokehMaterial") && Fixture.Get(effect, "pointsBuffer") == null, "and makes no bokeh material nor buffers");
                        EffectDevice.Reset();
                        t.Same(BlitRecorder.LiveTemporaries(), 0, "every temporary goes back");
                        Object.DestroyImmediate(effect.gameObject);
                    }

                    // The sprite blur on this device's compute: appended sprites, their count, the indirect draw.
                    {
                        t.That(SystemInfo.graphicsShaderLevel >= 50 && SystemInfo.supportsComputeShaders, "the device reports compute (shader level 50)");
                        LensBlurDepthOfFieldEffect effect = Make("sprites");
                        effect.blurMethod = 1;
                        string lines = Fixture.Frame(effect, gradient, destination);
                        t.Same(lines, "get t1 8x8 depth 0 format " + f + "\nget t2 8x8 depth 0 format " + f + "\nblit src -> src pass 0\nblit src -> t1 pass 6\n" +
                                      "get t3 4x4 depth 0 format " + f + "\nget t4 4x4 depth 0 format " + f + "\n" +
                                      "blit t1 -> t3 pass 15\nblit t3 -> t4 pass 19\nblit t4 -> t3 pass 19\n" +
                                      "random write 1 90000x28\nblit t1 -> t2 pass 0\nclear random writes\nrelease t3\nrelease t4\n" +
                                      "blit t2 -> t1 pass 5\nblit t1 -> t2 pass 5\ncopy count 90000x28 -> 1x16 at 0\ndraw indirect topology 5 from 1x16 at 0\n" +
                                      "blit src -> dst pass 9\nrelease t1\nrelease t2\n",
                               "half resolution: sprites appended during the bokeh blit, drawn indirectly after their count is copied");
                        effect.fullResolution = true;
                        lines = Fixture.Frame(effect, gradient, destination);
                        t.That(lines.Contains("random write 1 90000x28\nblit src -> t1 pass 0\nclear random writes\n") &&
                               lines.Contains("blit t1 -> t2 pass 20\nblit t1 -> src pass 5\nblit src -> t2 pass 21\ncopy count 90000x28 -> 1x16 at 0\n" +
                                              "draw indirect topology 5 from 1x16 at 0\ncopy t2 -> dst\n"),
                               "full resolution: the sprites over the separable blur, then a copy: " + lines);
                        t.Same(BlitRecorder.LiveTemporaries(), 0, "every temporary goes back");
                        t.That(!EngineLog.Text().Contains("rror"), "the compute path logs no error: " + EngineLog.Text());
                        ComputeBuffer points = (ComputeBuffer)Fixture.Get(effect, "pointsBuffer");
                        ComputeBuffer arguments = (ComputeBuffer)Fixture.Get(effect, "drawArgumentsBuffer");
                        effect.enabled = false;
                        t.That(Fixture.Get(effect, "pointsBuffer") == null && Fixture.Get(effect, "drawArgumentsBuffer") == null &&
                               (IntPtr)Fixture.Get(points, "bufferPtr") == IntPtr.Zero && (IntPtr)Fixture.Get(arguments, "bufferPtr") == IntPtr.Zero,
                               "disabling releases both compute buffers");
                        Object.DestroyImmediate(effect.gameObject);
                    }

                    // Pixels: the filter blur, and the sprite blur with and without compute.
                    {
                        RenderTexture depth = FocusScene.Depth();
                        Color32[] original = Fixture.Read(Fixture.Checkerboard(FocusScene.kWidth, FocusScene.kHeight, 4));
                        Texture2D white = new Texture2D(8, 8, TextureFormat.RGBA32, false);
                        Color[] whites = new Color[64];
                        for (int i = 0; i < whites.Length; ++i)
                            whites[i] = Color.white;
                        white.SetPixels(whites);
                        white.Apply();
                        foreach (object[] c in new[] { new object[] { 0, false, true }, new object[] { 1, false, true }, new object[] { 1, true, true },
                                                       new object[] { 1, false, false } })
                        {
                            string what = "blur method " + c[0] + (c[1].Equals(true) ? " at full resolution" : "") + (c[2].Equals(true) ? "" : " without compute");
                            if (c[2].Equals(false))
                                PlayCompute(false);
                            LensBlurDepthOfFieldEffect effect = Make(what);
                            FocusScene.SetCamera(effect);
                            effect.blurMethod = (int)c[0];
                            effect.fullResolution = (bool)c[1];
                            effect.focusDistance = FocusScene.kFocus;
                            effect.bokehSprite = white;
                            RenderTexture blurred = Fixture.Target(FocusScene.kWidth, FocusScene.kHeight);
                            Func<Color32[]> render = () =>
                            {
                                // The first frame makes the material; the depth texture goes on it.
                                for (int frame = 0; frame < 2; ++frame)
                                {
                                    RenderTexture source = Fixture.Checkerboard(FocusScene.kWidth, FocusScene.kHeight, 4);
                                    if (frame == 1)
                                        DepthOfFieldMaterial(effect).SetTexture("_CameraDepthTexture", depth);
                                    Fixture.Frame(effect, source, blurred);
                                    Object.DestroyImmediate(source);
                                }
                                return Fixture.Read(blurred);
                            };
                            Color32[] pixels = render();
                            FocusScene.Check(t, pixels, original, what);
                            if (effect.blurMethod == 1)
                            {
                                // The sprites carry light: without their intensity the far plane is darker.
                                effect.spriteIntensity = 0;
                                float change = FocusScene.MeanDifference(pixels, render(), 2 * FocusScene.kWidth / 3 + 2, FocusScene.kWidth);
                                t.Same(change > 5, c[2].Equals(true), what + ": sprites " + (c[2].Equals(true) ? "" : "not ") + "drawn (far plane changes by " + change + ")");
                            }
                            EffectDevice.Reset();
                            Object.DestroyImmediate(effect.gameObject);
                        }
                    }
                }
                finally { EffectDevice.Reset(); }
            });
        }
    }

    // Legacy depth of field: work sizes, the bokeh stages and their shader,
    // the foreground gate, the sprite divisor, pixels.
    public static class LegacyDepthOfFieldCases
    {
        static LegacyDepthOfFieldEffect Make(string name)
        {
            LegacyDepthOfFieldEffect effect = Fixture.CameraObject(name).AddComponent<LegacyDepthOfFieldEffect>();
            effect.depthOfFieldShader = Fixture.Find("Hidden/Legacy Depth Of Field");
            effect.blurShader = Fixture.Find("Hidden/Legacy Depth Of Field Blur");
            effect.bokehShader = Fixture.Find("Hidden/Legacy Bokeh");
            return effect;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                RenderTexture gradient = Fixture.Gradient(32, 32);
                RenderTexture destination = Fixture.Target(32, 32);
                try
                {
                    Fixture.ExpectCopiesWithoutShadersOrDepth<LegacyDepthOfFieldEffect>(t, Make, gradient, destination);

                    {
                        LegacyDepthOfFieldEffect effect = Make("sizes");
                        effect.focusSoftness = 0;
                        string lines = Fixture.Frame(effect, gradient, destination);
                        t.Same(effect.focusSoftness, 0.1f, "focusSoftness 0 is stored as 0.1");
                        t.That(lines.StartsWith("get t1 16x16 depth 0 format 7\nget t2 16x16 depth 0 format 7\nget t3 8x8 depth 0 format 7\nblit src -> src pass 3\n" +
                                                "blit src -> t1 pass 6\n"),
                               "medium, final defocus and low targets, then the blur amount in place and the smooth downsample: " + lines);
                        t.That(lines.EndsWith("blit screen -> t2 pass 3\nblit src -> dst pass 0\nrelease t1\nrelease t2\nrelease t3\n"),
                               "the final defocus from no source, then the composite: " + lines);
                        foreach (int[] c in new[] { new[] { 2, 32, 16 }, new[] { 3, 16, 16 }, new[] { 4, 16, 8 } })
                        {
                            effect.workScale = c[0];
                            lines = Fixture.Frame(effect, gradient, destination);
                            t.That(lines.StartsWith("get t1 " + c[1] + "x" + c[1] + " depth 0 format 7\nget t2 " + c[1] + "x" + c[1] + " depth 0 format 7\nget t3 " + c[2] + "x" + c[2] + " "),
                                   "workScale " + c[0] + ": medium " + c[1] + ", low " + c[2] + ": " + lines);
                        }
                        effect.workScale = 4;
                        // Background blurs (pass 0) and the composite (pass 0 into dst).
                        foreach (int[] c in new[] { new[] { 1, 2 }, new[] { 2, 4 }, new[] { 4, 6 } })
                        {
                            effect.blurLevel = c[0];
                            int blurs = Fixture.Frame(effect, gradient, destination).Split(new[] { "pass 0\n" }, StringSplitOptions.None).Length - 2;
                            t.Same(blurs, c[1], "blur level " + c[0] + " runs " + c[1] + " background blurs");
                        }
                        effect.blurLevel = 2;
                        effect.showFocus = true;
                        t.That(Fixture.Frame(effect, gradient, destination).Contains("blit src -> dst pass 2\n"), "showFocus shows the focus");
                        effect.showFocus = false;

                        // The foreground: only with the focus beyond the near plane.
                        effect.blurScope = 2;
                        effect.simpleFocusDistance = effect.GetComponent<Camera>().nearClipPlane;
                        lines = Fixture.Frame(effect, gradient, destination);
                        t.That(!lines.Contains("pass 5") && lines.StartsWith("get t1 16x16"), "focus at the near plane: no foreground pass: " + lines);
                        effect.simpleFocusDistance = 5;
                        lines = Fixture.Frame(effect, gradient, destination);
                        t.That(lines.StartsWith("get t1 32x32 depth 0 format 7\n") && lines.Contains("blit src -> t1 pass 0\n") && lines.Contains("blit t1 -> src pass 5\n") &&
                               lines.Contains("blit src -> dst pass 4\n"), "focus beyond it: the foreground target, its blur and composite: " + lines);
                        effect.blurScope = 1;
                        t.Same(BlitRecorder.LiveTemporaries(), 0, "every temporary goes back");
                        Object.DestroyImmediate(effect.gameObject);
                    }

                    // Bokeh: the stages bit, the sprite divisor, an unsupported shader.
                    {
                        LegacyDepthOfFieldEffect effect = Make("bokeh");
                        effect.bokehEnabled = true;
                        foreach (object[] c in new[] { new object[] { 1, false }, new object[] { 2, true }, new object[] { 3, true } })
                        {
                            effect.bokehStages = (int)c[0];
                            string lines = Fixture.Frame(effect, gradient, destination);
                            t.That(lines.Contains("get t4 8x8 depth 0 format 2\nget t5 8x8 depth 0 format 2\n"), "bokeh targets of the low size in half floats: " + lines);
                            t.Same(lines.Contains("pass 11\n") && lines.Contains("pass 8\n"), (bool)c[1], "bokehStages " + c[0] + (c[1].Equals(true) ? " runs" : " does not run") + " the bokeh stages");
                        }
                        effect.spriteDivisor = 0;
                        t.That(Fixture.Frame(effect, gradient, destination).Contains("get t4 8x8 depth 0 format 2\n"), "spriteDivisor 0 is used as 1");
                        effect.spriteDivisor = 2;
                        t.That(Fixture.Frame(effect, gradient, destination).Contains("get t4 4x4 depth 0 format 2\n"), "spriteDivisor 2 halves the bokeh targets");
                        t.That(!EngineLog.Text().Contains("rror"), "the bokeh stages log no error: " + EngineLog.Text());
                        effect.bokehShader = Fixture.Find("Hidden/Unsupported Here");
                        string unsupported = Fixture.Frame(effect, gradient, destination);
                        t.That(!effect.bokehEnabled && !unsupported.Contains("format 2") && effect.enabled, "an unsupported bokeh shader switches bokeh off, the effect runs: " + unsupported);
                        effect.bokehShader = Fixture.Find("Hidden/Legacy Bokeh");
                        Fixture.Frame(effect, gradient, destination);
                        t.That(!effect.bokehEnabled, "and bokeh stays off");
                        t.Same(BlitRecorder.LiveTemporaries(), 0, "every temporary goes back");
                        Object.DestroyImmediate(effect.gameObject);
                    }

                    // Pixels: the focus plane exact, near and far planes blurred.
                    {
                        RenderTexture depth = FocusScene.Depth();
                        Color32[] original = Fixture.Read(Fixture.Checkerboard(FocusScene.kWidth, FocusScene.kHeight, 4));
                        foreach (bool bokeh in new[] { false, true })
                        {
                            LegacyDepthOfFieldEffect effect = Make("pixels " + bokeh);
                            FocusScene.SetCamera(effect);
                            effect.simpleFocusDistance = FocusScene.kFocus;
                            effect.sharpZoneSize = 1;
                            effect.blurScope = 2;
                            effect.bokehEnabled = bokeh;
                            effect.bokehStages = 2;
                            RenderTexture blurred = Fixture.Target(FocusScene.kWidth, FocusScene.kHeight);
                            for (int frame = 0; frame < 2; ++frame)
                            {
                                RenderTexture source = Fixture.Checkerboard(FocusScene.kWidth, FocusScene.kHeight, 4);
                                if (frame == 1)
                                    ((Material)Fixture.Get(effect, "depthOfFieldMaterial")).SetTexture("_CameraDepthTexture", depth);
                                Fixture.Frame(effect, source, blurred);
                                Object.DestroyImmediate(source);
                            }
                            FocusScene.Check(t, Fixture.Read(blurred), original, bokeh ? "with bokeh" : "without bokeh");
                            Object.DestroyImmediate(effect.gameObject);
                        }
                    }
                }
                finally { EffectDevice.Reset(); }
            });
        }
    }
}
