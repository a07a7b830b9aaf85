using System;
using System.Text.RegularExpressions;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // The bloom and the optimized bloom: iterations, HDR choice, flares and
    // the glow in pixels.
    public static class BloomCases
    {
        static readonly string[,] kShaders = {
            { "lensFlareShader", "Hidden/Bloom Lens Flares" }, { "compositeShader", "Hidden/Bloom Composite" },
            { "blurAndFlaresShader", "Hidden/Bloom Blur And Flares" }, { "brightPassShader", "Hidden/Bloom Bright Pass" },
            { "fastBloomShader", "Hidden/Fast Bloom" }
        };

        static readonly string[,] kOlderShaders = {
            { "lensFlareShader", "Hidden/Bloom Lens Flares" }, { "vignetteShader", "Hidden/Bloom And Flares Vignette" },
            { "separableBlurShader", "Hidden/Separable Blur" }, { "addBrightStuffShader", "Hidden/Bloom And Flares Add" },
            { "compositeShader", "Hidden/Bloom Composite" }, { "stretchedFlaresShader", "Hidden/Bloom And Flares Stretch" },
            { "brightPassShader", "Hidden/Bloom And Flares Bright Pass" }
        };

        static T Make<T>(string name) where T : Component
        {
            T effect = Fixture.CameraObject(name).AddComponent<T>();
            Fixture.SetShaders(effect, kShaders);
            return effect;
        }

        static int Count(string lines, string pattern) { return Regex.Matches(lines, pattern).Count; }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                RenderTexture gradient = Fixture.Gradient(64, 64);
                RenderTexture destination = Fixture.Target(64, 64);

                foreach (Type type in new[] { typeof(BloomEffect), typeof(BloomOptimizedEffect), typeof(BloomAndFlaresEffect) })
                {
                    GameObject host = Fixture.CameraObject("missing " + type.Name);
                    Component effect = host.AddComponent(type);
                    Fixture.SetShaders(effect, null);
                    Fixture.Call(effect, "Start");
                    t.Same(Fixture.Frame(effect, gradient, destination), "copy src -> dst\n", type.Name + " without its shaders");
                    Object.DestroyImmediate(host);
                }

                {
                    BloomEffect bloom = Make<BloomEffect>("bloom");
                    // blurRepeats is clamped to 1..10, stored back; two blurs an iteration.
                    foreach (int[] c in new[] { new[] { 0, 1 }, new[] { 25, 10 }, new[] { 3, 3 } })
                    {
                        bloom.blurRepeats = c[0];
                        string lines = Fixture.Frame(bloom, gradient, destination);
                        t.Same(bloom.blurRepeats, c[1], "blurRepeats " + c[0] + " is stored as " + c[1]);
                        t.Same(Count(lines, " pass 4\n"), 2 * c[1], "blurRepeats " + c[0] + " runs " + c[1] + " iterations");
                        t.Same(BlitRecorder.LiveTemporaries(), 0, "blurRepeats " + c[0] + " gives back its temporaries");
                    }

                    // hdrMode 1 without half floats: format 7 and the blend pass.
                    bloom.hdrMode = 1;
                    bloom.blendPass = 0;
                    EffectDevice.supportsFormat = format => format != RenderTextureFormat.ARGBHalf;
                    string ldr = Fixture.Frame(bloom, gradient, destination);
                    EffectDevice.Reset();
                    t.Same(bloom.useHdr, false, "no half floats: no HDR");
                    t.That(!ldr.Contains("format 2") && ldr.Contains("format 7\n") && ldr.Contains(" -> dst pass 0\n"),
                           "no half floats: format 7 and the blend pass: " + ldr);
                    string hdr = Fixture.Frame(bloom, gradient, destination);
                    t.That(bloom.useHdr && hdr.Contains("format 2\n") && !hdr.Contains("format 7") && hdr.Contains(" -> dst pass 1\n"),
                           "hdrMode 1 with half floats: format 2 and the add pass: " + hdr);
                    bloom.hdrMode = 0;
                    bloom.blendPass = 1;

                    // No flare work at flareIntensity 0; every flare mode gives back its targets.
                    bloom.blurRepeats = 1;
                    string plain = Fixture.Frame(bloom, gradient, destination);
                    t.That(!plain.Contains(" pass 9\n") && !plain.Contains(" pass 3\n") && !plain.Contains(" all\n") && Count(plain, "get t") == 7,
                           "flareIntensity 0 does no flare work: " + plain);
                    foreach (int mode in new[] { 0, 1, 2 })
                    {
                        bloom.flareMode = mode;
                        bloom.qualityLevel = mode == 0 ? 0 : 1;
                        bloom.flareIntensity = 0;
                        int without = Count(Fixture.Frame(bloom, gradient, destination), "get t");
                        bloom.flareIntensity = 1;
                        string lines = Fixture.Frame(bloom, gradient, destination);
                        t.That(Count(lines, "get t") == without + 1 && BlitRecorder.LiveTemporaries() == 0,
                               "flare mode " + mode + " uses one flare target and gives it back: " + lines);
                        t.That(mode == 0 ? lines.Contains(" all\n") && !lines.Contains(" pass 9\n") : lines.Contains(" pass 9\n"),
                               "flare mode " + mode + " adds its flares: " + lines);
                        t.That(mode == 1 ? !lines.Contains(" all\n") : lines.Contains(" all\n"), "flare mode " + mode + " tints when it should");
                    }
                    bloom.flareIntensity = 0;
                    Object.DestroyImmediate(bloom.gameObject);
                }

                // The glow: a bright square's surroundings brighten, a far corner stays black.
                {
                    BloomEffect bloom = Make<BloomEffect>("glow");
                    bloom.threshold = 0.3f;
                    bloom.intensity = 1.0f;
                    RenderTexture square = Fixture.Picture(64, 64, (x, y) => x >= 28 && x < 36 && y >= 28 && y < 36 ? new Color(1, 1, 1, 1) : new Color(0, 0, 0, 1));
                    Fixture.Frame(bloom, square, destination);
                    Color32[] glow = Fixture.Read(destination);
                    t.That(glow[32 * 64 + 38].r > 10, "beside the square it glows: " + Fixture.Text(glow[32 * 64 + 38]));
                    t.That(glow[0].r == 0 && glow[0].g == 0 && glow[0].b == 0, "a far corner stays black: " + Fixture.Text(glow[0]));
                    t.That(glow[32 * 64 + 32].r == 255, "the square stays white");
                    Object.DestroyImmediate(bloom.gameObject);
                }

                // The older bloom: blurRepeats raised to 1, never an infinite threshold.
                {
                    BloomAndFlaresEffect bloom = Fixture.CameraObject("older bloom").AddComponent<BloomAndFlaresEffect>();
                    Fixture.SetShaders(bloom, kOlderShaders);
                    bloom.blurRepeats = 0;
                    string lines = Fixture.Frame(bloom, gradient, destination);
                    t.Same(bloom.blurRepeats, 1, "blurRepeats 0 is stored as 1");
                    t.Same(lines,
                           "get t1 32x32 depth 0 format 7\nget t2 16x16 depth 0 format 7\nget t3 16x16 depth 0 format 7\n" +
                           "get t4 16x16 depth 0 format 7\nblit src -> t1 pass 2\nblit t1 -> t2 pass 2\nrelease t1\n" +
                           "blit t2 -> t3 all\nblit t3 -> t4 all\nblit t4 -> t2 all\nblit t2 -> dst pass 1\n" +
                           "release t2\nrelease t3\nrelease t4\n", "one iteration and no flare work when flares are off");
                    bloom.blurRepeats = 25;
                    t.Same(Count(Fixture.Frame(bloom, gradient, destination), " -> t4 all\n"), 25, "a large blurRepeats is used unchanged");
                    bloom.blurRepeats = 1;
                    bloom.flaresEnabled = true;
                    bloom.flareThreshold = 1;
                    foreach (int mode in new[] { 0, 1, 2 })
                    {
                        bloom.flareMode = mode;
                        Fixture.Frame(bloom, gradient, destination);
                        t.Same(BlitRecorder.LiveTemporaries(), 0, "flare mode " + mode + " gives back its targets");
                    }
                    Vector4 vector = ((Material)Fixture.Get(bloom, "stretchedFlaresMaterial")).GetVector("_ThresholdVector");
                    t.That(!float.IsInfinity(vector.y) && !float.IsNaN(vector.y) && vector.x < 1, "flareThreshold 1 stays inside the open range: " + vector.y);
                    Vector4 bright = BloomAndFlaresEffect.ThresholdVector(1.0f, false);
                    t.That(!float.IsInfinity(bright.y) && bright.x < 1, "threshold 1 outside HDR stays finite");
                    t.That(BloomAndFlaresEffect.ThresholdVector(0.5f, false) == new Vector4(0.5f, 2.0f, 0, 0) &&
                           BloomAndFlaresEffect.ThresholdVector(1.0f, true) == new Vector4(1.0f, 1.0f, 0, 0), "the threshold vectors");
                    Object.DestroyImmediate(bloom.gameObject);
                }

                // The optimized bloom: without iterations the thresholded downsample is composited.
                {
                    BloomOptimizedEffect bloom = Make<BloomOptimizedEffect>("fast bloom");
                    string f = ((int)gradient.format).ToString();
                    t.Same(Fixture.Frame(bloom, gradient, destination),
                           "get t1 16x16 depth 0 format " + f + "\nblit src -> t1 pass 1\nget t2 16x16 depth 0 format " + f +
                           "\nblit t1 -> t2 pass 2\nrelease t1\nget t3 16x16 depth 0 format " + f + "\nblit t2 -> t3 pass 3\nrelease t2\n" +
                           "blit src -> dst pass 0\nrelease t3\n", "the optimized bloom's default sequence");
                    bloom.blurRepeats = 0;
                    bloom.highResolution = 1;
                    t.Same(Fixture.Frame(bloom, gradient, destination),
                           "get t1 32x32 depth 0 format " + f + "\nblit src -> t1 pass 1\nblit src -> dst pass 0\nrelease t1\n",
                           "blurRepeats 0 composites the thresholded downsample directly");
                    bloom.blurRepeats = 1;
                    bloom.blurVariant = 1;
                    string lines = Fixture.Frame(bloom, gradient, destination);
                    t.That(lines.Contains(" pass 4\n") && lines.Contains(" pass 5\n") && !lines.Contains(" pass 2\n"), "the alternative pair: " + lines);
                    Object.DestroyImmediate(bloom.gameObject);
                }
            });
        }
    }
}
