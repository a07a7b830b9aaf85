using System;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // Vignette and chromatic aberration, tilt shift, the lookup-table and
    // ramp colour corrections, contrast enhance and contrast stretch.
    public static class LensColourContrastCases
    {
        static readonly string[,] kShaders = {
            { "cornerShader", "Hidden/Vignetting" }, { "cornerBlurShader", "Hidden/Separable Blur" },
            { "aberrationShader", "Hidden/Chromatic Aberration" }, { "lensBlurShader", "Hidden/Tilt Shift" },
            { "shader", null }, { "separableBlurShader", "Hidden/Separable Blur" },
            { "contrastCompositeShader", "Hidden/Contrast Composite" }, { "conversionShader", "Hidden/Contrast Stretch Luminance" },
            { "reduceShader", "Hidden/Contrast Stretch Reduction" }, { "adaptShader", "Hidden/Contrast Stretch Adaptation" },
            { "applyShader", "Hidden/Contrast Stretch Apply" }
        };

        static T Make<T>(string name) where T : Component
        {
            GameObject host = Fixture.CameraObject(name);
            T effect = host.AddComponent<T>();
            string[,] shaders = (string[,])kShaders.Clone();
            shaders[4, 1] = typeof(T) == typeof(ColorCorrectionRampEffect) ? "Hidden/Color Correction Ramp" : "Hidden/Color Correction 3D Lookup";
            Fixture.SetShaders(effect, shaders);
            return effect;
        }

        static readonly Type[] kEffects = {
            typeof(VignetteAberrationEffect), typeof(TiltShiftEffect), typeof(ColorCorrectionLookupEffect),
            typeof(ColorCorrectionRampEffect), typeof(ContrastEnhanceEffect), typeof(ContrastStretchEffect)
        };

        static Texture2D Strip(int width, int height)
        {
            Texture2D strip = new Texture2D(width, height, TextureFormat.ARGB32, false);
            strip.SetPixels(new Color[width * height]);
            strip.Apply();
            return strip;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                RenderTexture gradient = Fixture.Gradient(64, 64);
                RenderTexture destination = Fixture.Target(64, 64);
                Color32[] original = Fixture.Read(gradient);

                // Every effect without its shaders copies, and with them gives
                // back every temporary.
                foreach (Type type in kEffects)
                {
                    GameObject host = Fixture.CameraObject("missing " + type.Name);
                    Component effect = host.AddComponent(type);
                    Fixture.SetShaders(effect, null);
                    Fixture.Call(effect, "Start");
                    t.Same(Fixture.Frame(effect, gradient, destination), "copy src -> dst\n", type.Name + " without its shaders");
                    Object.DestroyImmediate(host);

                    Component complete = (Component)typeof(LensColourContrastCases).GetMethod("Make", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static)
                        .MakeGenericMethod(type).Invoke(null, new object[] { "balanced " + type.Name });
                    string lines = Fixture.Frame(complete, gradient, destination);
                    t.Same(BlitRecorder.LiveTemporaries(), 0, type.Name + " gives back its temporaries: " + lines);
                    t.That(lines.Contains("-> dst") && !lines.Contains("no material") && lines != "copy src -> dst\n",
                           type.Name + " runs and writes the destination: " + lines);
                    Object.DestroyImmediate(complete.gameObject);
                }

                // Vignette and aberration.
                {
                    VignetteAberrationEffect effect = Make<VignetteAberrationEffect>("vignette");
                    effect.intensity = 0;
                    effect.fringeStrength = 0;
                    t.Same(Fixture.Frame(effect, gradient, destination), "blit src -> dst pass 1\n", "no vignette: the aberration pass alone");
                    t.That(Fixture.MaxDifference(Fixture.Read(destination), original) <= 1, "no fringe leaves the image unchanged");
                    effect.aberrationMode = 1;
                    t.Same(Fixture.Frame(effect, gradient, destination), "blit src -> dst pass 2\n", "aberrationMode 1 uses pass 2");
                    effect.cornerBlur = 1;
                    RenderTexture odd = Fixture.Gradient(33, 21);
                    RenderTexture oddDestination = Fixture.Target(33, 21);
                    string f = ((int)odd.format).ToString();
                    t.Same(Fixture.Frame(effect, odd, oddDestination),
                           "get t1 33x21 depth 0 format " + f + "\nget t2 16x10 depth 0 format " + f + "\nblit src -> t2 pass 0\n" +
                           "get t3 16x10 depth 0 format " + f + "\nblit t2 -> t3 all\nrelease t2\n" +
                           "get t4 16x10 depth 0 format " + f + "\nblit t3 -> t4 all\nrelease t3\n" +
                           "get t5 16x10 depth 0 format " + f + "\nblit t4 -> t5 all\nrelease t4\n" +
                           "get t6 16x10 depth 0 format " + f + "\nblit t5 -> t6 all\nrelease t5\n" +
                           "blit src -> t1 pass 0\nblit t1 -> dst pass 2\nrelease t1\nrelease t6\n",
                           "cornerBlur without intensity runs the prepass; odd sizes round down");
                    effect.aberrationDivisor = 0;
                    Fixture.Frame(effect, gradient, destination);
                    float reciprocal = ((Material)Fixture.Get(effect, "aberrationMaterial")).GetFloat("_DivisorReciprocal");
                    t.That(!float.IsInfinity(reciprocal) && !float.IsNaN(reciprocal) && reciprocal > 0, "aberrationDivisor 0 never divides by zero: " + reciprocal);
                    Object.DestroyImmediate(effect.gameObject);
                }

                // Tilt shift.
                {
                    TiltShiftEffect effect = Make<TiltShiftEffect>("tilt shift");
                    var ranges = new[] {
                        Tuple.Create("tiltShiftMode", "none"), Tuple.Create("blurQuality", "none"), Tuple.Create("sharpExtent", "0..15"),
                        Tuple.Create("blurSizeLimit", "0..25"), Tuple.Create("sizeShift", "0..1"),
                    };
                    foreach (var row in ranges)
                        t.Same(Fixture.EditorRange(typeof(TiltShiftEffect), row.Item1), row.Item2, row.Item1 + "'s editor range");
                    t.Same(Fixture.Frame(effect, gradient, destination), "blit src -> dst pass 2\n", "sizeShift 0: one blit, no temporary");
                    effect.blurQuality = 2;
                    effect.tiltShiftMode = 1;
                    t.Same(Fixture.Frame(effect, gradient, destination), "blit src -> dst pass 5\n", "quality 2 with the second shape: pass 5");
                    effect.blurSizeLimit = -3;
                    effect.sizeShift = 1;
                    t.Same(Fixture.Frame(effect, gradient, destination),
                           "get t1 32x32 depth 0 format " + (int)gradient.format + "\nblit src -> t1 pass 5\nblit src -> dst pass 6\nrelease t1\n",
                           "sizeShift 1 composites a half-size blur");
                    Material material = (Material)Fixture.Get(effect, "lensBlurMaterial");
                    t.Same(material.GetFloat("_BlurSize"), 0.0f, "blurSizeLimit -3 reaches the shader as 0");
                    t.Same(effect.blurSizeLimit, -3.0f, "the field keeps -3");
                    Object.DestroyImmediate(effect.gameObject);
                }

                // The 3D lookup: the identity on the first frame, strips of the
                // right layout only, and the pass of the colour space.
                {
                    ColorCorrectionLookupEffect effect = Make<ColorCorrectionLookupEffect>("lookup");
                    t.Same(Fixture.Frame(effect, gradient, destination), "blit src -> dst pass 0\n", "gamma space: pass 0");
                    t.That(effect.lookupTexture && effect.lookupTexture.width == 16, "the first frame builds the 16^3 identity");
                    Color32[] graded = Fixture.Read(destination);
                    t.That(Fixture.MaxDifference(graded, original) <= 1, "the identity table leaves the gradient unchanged: " +
                           Fixture.WorstPixel(graded, original));
                    EffectDevice.activeColorSpace = () => ColorSpace.Linear;
                    t.Same(Fixture.Frame(effect, gradient, destination), "blit src -> dst pass 1\n", "linear space: pass 1");
                    EffectDevice.Reset();

                    effect.ConvertFrom2D(Strip(256, 16), "sixteen");
                    Texture3D table = effect.lookupTexture;
                    t.That(table && table.width == 16 && effect.sourceName == "sixteen", "a 256 x 16 strip gives a 16^3 table");
                    EngineLog.Clear();
                    effect.ConvertFrom2D(Strip(256, 15), "fifteen");
                    t.That(effect.lookupTexture == table && effect.sourceName == "", "a 256 x 15 strip is refused and the table stays");
                    t.That(EngineLog.Text().Contains("cannot be a 3D colour lookup"), "the refusal warns: " + EngineLog.Text());
                    // 260 wide: its height is still the whole root, but its rows
                    // are not 16 slices of 16, so it would give a skewed table
                    // of the wrong size.
                    EngineLog.Clear();
                    effect.ConvertFrom2D(Strip(260, 16), "skewed");
                    t.That(effect.lookupTexture == table && effect.sourceName == "", "a 260 x 16 strip is refused and the table stays");
                    t.That(EngineLog.Text().Contains("cannot be a 3D colour lookup"), "that refusal warns too: " + EngineLog.Text());

                    EffectDevice.supports3DTextures = () => false;
                    t.Same(Fixture.Frame(effect, gradient, destination), "copy src -> dst\n", "no 3D textures: a copy");
                    t.Same(effect.enabled, true, "no 3D textures: the effect stays enabled");
                    EffectDevice.Reset();
                    Object.DestroyImmediate(effect.gameObject);
                }

                // The ramp: an identity ramp leaves the image as it is.
                {
                    ColorCorrectionRampEffect effect = Make<ColorCorrectionRampEffect>("ramp");
                    Texture2D ramp = new Texture2D(256, 1, TextureFormat.ARGB32, false);
                    Color[] steps = new Color[256];
                    for (int i = 0; i < 256; ++i)
                        steps[i] = new Color(i / 255f, i / 255f, i / 255f, 1);
                    ramp.SetPixels(steps);
                    ramp.wrapMode = TextureWrapMode.Clamp;
                    ramp.Apply();
                    effect.rampTexture = ramp;
                    t.Same(Fixture.Frame(effect, gradient, destination), "blit src -> dst all\n", "the ramp's sequence");
                    t.That(Fixture.MaxDifference(Fixture.Read(destination), original) <= 2, "an identity ramp leaves the image unchanged");
                    Object.DestroyImmediate(effect.gameObject);
                }

                // Contrast enhance: half, then quarter, then two blurs and the composite.
                {
                    ContrastEnhanceEffect effect = Make<ContrastEnhanceEffect>("contrast enhance");
                    t.Same(Fixture.Frame(effect, gradient, destination),
                           "get t1 32x32 depth 0 format 7\ncopy src -> t1\nget t2 16x16 depth 0 format 7\ncopy t1 -> t2\nrelease t1\n" +
                           "get t3 16x16 depth 0 format 7\nblit t2 -> t3 all\nrelease t2\n" +
                           "get t4 16x16 depth 0 format 7\nblit t3 -> t4 all\nrelease t3\nblit src -> dst all\nrelease t4\n",
                           "contrast enhance's sequence");
                    Object.DestroyImmediate(effect.gameObject);
                }

                // Contrast stretch: no reduce step on 1 x 1, the longer side keeps
                // halving, the adapt targets alternate, the lerp's bounds.
                {
                    ContrastStretchEffect effect = Make<ContrastStretchEffect>("contrast stretch");
                    RenderTexture[] targets = (RenderTexture[])Fixture.Get(effect, "adaptTargets");
                    t.That(targets[0] && targets[1] && targets[0].width == 1 && targets[1].height == 1, "OnEnable makes two 1 x 1 targets");
                    object[] names = { targets[0], "a0", targets[1], "a1" };
                    RenderTexture single = Fixture.Gradient(1, 1);
                    RenderTexture singleDestination = Fixture.Target(1, 1);
                    t.Same(Fixture.Frame(effect, single, singleDestination, names),
                           "get t1 1x1 depth 0 format 7\nblit src -> t1 all\nblit a0 -> a1 all\nblit src -> dst all\nrelease t1\n",
                           "a 1 x 1 source is adapted without reducing");
                    RenderTexture wide = Fixture.Gradient(8, 2);
                    RenderTexture wideDestination = Fixture.Target(8, 2);
                    t.Same(Fixture.Frame(effect, wide, wideDestination, names),
                           "get t1 8x2 depth 0 format 7\nblit src -> t1 all\nget t2 4x1 depth 0 format 7\nblit t1 -> t2 all\nrelease t1\n" +
                           "get t3 2x1 depth 0 format 7\nblit t2 -> t3 all\nrelease t2\nget t4 1x1 depth 0 format 7\nblit t3 -> t4 all\nrelease t3\n" +
                           "blit a1 -> a0 all\nblit src -> dst all\nrelease t4\n",
                           "the longer side keeps halving; the targets alternate");
                    t.That(Fixture.Frame(effect, single, singleDestination, names).Contains("blit a0 -> a1 all"), "the third frame blends a0 into a1");
                    t.Same(ContrastStretchEffect.AdaptLerp(0.0f, 0.02f), 0.01f, "adaptRate 0 clamps to 0.01");
                    t.Same(ContrastStretchEffect.AdaptLerp(1.0f, 0.02f), 1.0f, "adaptRate 1 follows at once");
                    effect.enabled = false;
                    t.That(!targets[0] && !targets[1], "OnDisable destroys the 1 x 1 targets");
                    Object.DestroyImmediate(effect.gameObject);
                }
            });
        }
    }
}
