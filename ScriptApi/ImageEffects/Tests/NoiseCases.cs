using System;
using System.Collections.Generic;
using KyvexEngine;
using Object = KyvexEngine.Object;
using Random = KyvexEngine.Random;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // Filmic grain and noise with scratches: the quad grid, the clamps, the
    // copies without textures or shaders, and identical runs from a seed.
    public static class NoiseCases
    {
        static Texture2D Noise(int size)
        {
            Texture2D noise = new Texture2D(size, size, TextureFormat.ARGB32, false);
            Color[] pixels = new Color[size * size];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = new Color((i * 37 % 255) / 255f, (i * 91 % 255) / 255f, (i * 53 % 255) / 255f, 1);
            noise.SetPixels(pixels);
            noise.Apply();
            return noise;
        }

        static string Parameters(Material material, params string[] names)
        {
            string text = "";
            foreach (string name in names)
            {
                Vector4 v = material.GetVector(name);
                text += name + " " + CaseTable.Hex(v.x) + CaseTable.Hex(v.y) + CaseTable.Hex(v.z) + CaseTable.Hex(v.w) + "\n";
            }
            return text;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                RenderTexture gradient = Fixture.Gradient(200, 100);
                RenderTexture destination = Fixture.Target(200, 100);
                Texture2D noise = Noise(64);

                // Grain.
                {
                    NoiseAndGrainEffect grain = Fixture.CameraObject("grain").AddComponent<NoiseAndGrainEffect>();
                    grain.grainShader = Fixture.Find("Hidden/Noise And Grain");
                    grain.advancedGrainShader = Fixture.Find("Hidden/Noise And Grain Advanced");
                    EngineLog.Clear();
                    t.Same(Fixture.Frame(grain, gradient, destination), "copy src -> dst\n", "no noise texture: a copy");
                    Fixture.Frame(grain, gradient, destination);
                    string log = EngineLog.Text();
                    int warnings = log.Split(new[] { "noise texture is not assigned" }, StringSplitOptions.None).Length - 1;
                    t.Same(warnings, 2, "no noise texture: a warning every frame: " + log);

                    grain.grainNoise = noise;
                    t.Same(Fixture.Frame(grain, gradient, destination), "", "the grain draws quads straight into the destination");
                    t.That(Fixture.MaxDifference(Fixture.Read(destination), Fixture.Read(gradient)) > 0, "the grain changes the image");

                    // Film grain is pixel-sized: at the default tiling of 64 a
                    // 64-pixel cell spans 64 noise texels, so over flat grey a
                    // texel checker shows as neighbouring pixels of opposite grain.
                    {
                        RenderTexture grey = Fixture.Picture(128, 64, (x, y) => new Color(0.5f, 0.5f, 0.5f, 1));
                        RenderTexture grained = Fixture.Target(128, 64);
                        Texture2D checker = new Texture2D(64, 64, TextureFormat.ARGB32, false);
                        Color[] texels = new Color[64 * 64];
                        for (int i = 0; i < texels.Length; ++i)
                            texels[i] = (i % 64 + i / 64) % 2 == 0 ? Color.black : Color.white;
                        checker.SetPixels(texels);
                        checker.Apply();
                        grain.grainNoise = checker;
                        grain.noiseFilterMode = FilterMode.Point;
                        foreach (bool advanced in new[] { false, true })
                        {
                            EffectDevice.supportsComputeShaders = () => advanced;
                            EffectDevice.graphicsShaderLevel = () => advanced ? 50 : 30;
                            grain.advancedGrain = advanced;
                            Fixture.Frame(grain, grey, grained);
                            Color32[] image = Fixture.Read(grained);
                            int steps = 0;
                            for (int i = 0; i + 1 < image.Length; ++i)
                                steps += (i + 1) % 128 != 0 && Math.Abs(image[i].r - image[i + 1].r) > 20 ? 1 : 0;
                            t.That(steps > image.Length / 2, (advanced ? "advanced" : "basic") + " grain changes from pixel to pixel: " +
                                   steps + " steps of " + image.Length + " pixels");
                        }
                        EffectDevice.Reset();
                        grain.advancedGrain = false;
                        grain.noiseFilterMode = FilterMode.Bilinear;
                        grain.grainNoise = noise;
                    }

                    grain.softness = 1;
                    t.Same(Fixture.Frame(grain, gradient, destination), "get t1 1x1 depth 0 format 7\nblit src -> dst pass 1\nrelease t1\n",
                           "softness 1 is clamped to 0.99: the grain at 1 % of the size, at least one pixel");
                    t.Same(grain.softness, 0.99f, "softness is stored back");
                    grain.softness = 0;

                    // The grid over 1280 x 720: 20 columns, 12 rows, windows one texel wide on texel boundaries.
                    List<NoiseAndGrainEffect.GrainQuad> quads = NoiseAndGrainEffect.GrainQuads(1280, 720, 64);
                    var columns = new HashSet<float>();
                    var rows = new HashSet<float>();
                    bool windows = true;
                    foreach (NoiseAndGrainEffect.GrainQuad q in quads)
                    {
                        columns.Add(q.x);
                        rows.Add(q.y);
                        windows &= q.tile == 1.0f / 64 && q.u * 64 == Mathf.Floor(q.u * 64) && q.v * 64 == Mathf.Floor(q.v * 64);
                    }
                    t.Same(columns.Count + " x " + rows.Count, "20 x 12", "1280 x 720 gives 20 x 12 quads");
                    t.That(windows, "each noise window is one texel wide on a texel boundary");
                    t.Near(quads[0].width * 1280, 64.0f, 1e-3f, "quads 64 pixels wide");

                    foreach (float split in new[] { 0.0f, 1.0f })
                    {
                        Vector4 v = NoiseAndGrainEffect.ToneSplitVector(split);
                        t.That(!float.IsInfinity(v.y) && !float.IsInfinity(v.z) && !float.IsNaN(v.y) && !float.IsNaN(v.z) && v.x > 0 && v.x < 1,
                               "toneSplit " + split + " stays inside the open range");
                    }

                    // The same seed gives the same grid and parameters.
                    Random.seed = 42;
                    List<NoiseAndGrainEffect.GrainQuad> first = NoiseAndGrainEffect.GrainQuads(200, 100, 64);
                    Random.seed = 42;
                    List<NoiseAndGrainEffect.GrainQuad> second = NoiseAndGrainEffect.GrainQuads(200, 100, 64);
                    bool same = first.Count == second.Count;
                    for (int i = 0; same && i < first.Count; ++i)
                        same = first[i].u == second[i].u && first[i].v == second[i].v;
                    t.That(same, "the same seed gives the same noise windows");
                    Object.DestroyImmediate(grain.gameObject);
                }

                // Noise and scratches.
                {
                    NoiseAndScratchesEffect effect = Fixture.CameraObject("scratches").AddComponent<NoiseAndScratchesEffect>();
                    Fixture.Call(effect, "Start");
                    t.Same(effect.enabled, false, "no shaders: disabled at Start");
                    t.Same(Fixture.Frame(effect, gradient, destination), "copy src -> dst\n", "no shaders: a copy");
                    effect.enabled = true;
                    effect.primaryShader = Fixture.Find("Hidden/Noise And Scratches");
                    effect.secondaryShader = Fixture.Find("Hidden/Noise And Scratches Secondary");
                    Fixture.Call(effect, "Start");
                    t.Same(Fixture.Frame(effect, gradient, destination), "copy src -> dst\n", "no textures: a copy");
                    effect.grainImage = noise;
                    effect.scratchImage = Noise(32);

                    effect.scratchRate = 0;
                    effect.grainTexelSize = 100;
                    effect.grainStrengthMin = 0.3f;
                    effect.grainStrengthMax = 0.1f;
                    Random.seed = 7;
                    t.Same(Fixture.Frame(effect, gradient, destination), "blit src -> dst all\n", "one blit with all passes");
                    t.Same(effect.scratchRate, 1.0f, "scratchRate 0 is raised to 1");
                    t.Same(effect.grainTexelSize, 50.0f, "grainTexelSize 100 is lowered to 50");
                    Material material = (Material)Fixture.Get(effect, "CurrentMaterial");
                    t.That(material.shader == effect.primaryShader, "primaryOnly uses the primary shader");
                    Vector4 offsetScale = material.GetVector("_GrainOffsetScale");
                    t.Near(offsetScale.z, (float)Screen.width / 64 / 50, 1e-5f, "the grain scale is 1/50 of the screen over the texture");
                    float intensity = material.GetVector("_Intensity").x;
                    t.That(intensity >= 0.1f && intensity <= 0.3f, "reversed bounds give a value between them: " + intensity);
                    string run = Parameters(material, "_GrainOffsetScale", "_ScratchOffsetScale", "_Intensity");

                    // A second run from the same seed and state records the same.
                    NoiseAndScratchesEffect again = Fixture.CameraObject("scratches again").AddComponent<NoiseAndScratchesEffect>();
                    again.primaryShader = effect.primaryShader;
                    again.secondaryShader = effect.secondaryShader;
                    again.grainImage = effect.grainImage;
                    again.scratchImage = effect.scratchImage;
                    again.scratchRate = 0;
                    again.grainTexelSize = 100;
                    again.grainStrengthMin = 0.3f;
                    again.grainStrengthMax = 0.1f;
                    Fixture.Call(again, "Start");
                    Random.seed = 7;
                    Fixture.Frame(again, gradient, destination);
                    t.Same(Parameters((Material)Fixture.Get(again, "CurrentMaterial"), "_GrainOffsetScale", "_ScratchOffsetScale", "_Intensity"),
                           run, "the same seed gives the same parameters");
                    effect.primaryOnly = false;
                    t.That(((Material)Fixture.Get(effect, "CurrentMaterial")).shader == effect.secondaryShader, "primaryOnly off uses the secondary shader");
                    Object.DestroyImmediate(again.gameObject);
                    Object.DestroyImmediate(effect.gameObject);
                }
            });
        }
    }
}
