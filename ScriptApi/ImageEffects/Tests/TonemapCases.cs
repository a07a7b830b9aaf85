using System;
using System.Text.RegularExpressions;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // Tonemapping: the operators' passes, the luminance chain and its
    // adaptation, the user curve and the clamps, and an HDR ramp mapped
    // into displayable range.
    public static class TonemapCases
    {
        static TonemappingEffect Make(string name)
        {
            TonemappingEffect effect = Fixture.CameraObject(name).AddComponent<TonemappingEffect>();
            effect.operatorShader = Fixture.Find("Hidden/Tonemapper");
            return effect;
        }

        // The recorder names the effect's own 1 x 1 value by its instance ID.
        static string Frame(TonemappingEffect effect, RenderTexture source, RenderTexture destination)
        {
            return Regex.Replace(Fixture.Frame(effect, source, destination), "#-?[0-9]+", "lum");
        }

        static float Exposure(TonemappingEffect effect)
        {
            return ((Material)Fixture.Get(effect, "operatorMaterial")).GetFloat("_ExposureAdjustment");
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                RenderTexture gradient = Fixture.Gradient(16, 16);
                RenderTexture destination = Fixture.Target(16, 16);

                {
                    TonemappingEffect effect = Fixture.CameraObject("no shader").AddComponent<TonemappingEffect>();
                    t.Same(Fixture.Frame(effect, gradient, destination), "copy src -> dst\n", "without its shader a copy");
                    t.That(!effect.enabled, "without its shader the effect disables itself");
                    Object.DestroyImmediate(effect.gameObject);

                    effect = Make("no half floats");
                    EffectDevice.supportsFormat = format => format != RenderTextureFormat.ARGBHalf;
                    try
                    {
                        t.Same(Fixture.Frame(effect, gradient, destination), "copy src -> dst\n", "without half floats a copy");
                        t.That(!effect.enabled, "without half floats the effect disables itself");
                    }
                    finally { EffectDevice.Reset(); }
                    Object.DestroyImmediate(effect.gameObject);
                }

                // The fixed operators: one pass each; operator 4 passes half the exposure.
                {
                    TonemappingEffect effect = Make("fixed");
                    foreach (int[] c in new[] { new[] { 0, 6 }, new[] { 2, 5 }, new[] { 3, 8 }, new[] { 4, 7 } })
                    {
                        effect.tonemapType = c[0];
                        t.Same(Frame(effect, gradient, destination), "blit src -> dst pass " + c[1] + "\n", "operator " + c[0]);
                        t.Same(Exposure(effect), c[0] == 4 ? 0.75f : 1.5f, "operator " + c[0] + "'s exposure");
                    }
                    effect.tonemapType = 3;
                    effect.exposure = 0;
                    Frame(effect, gradient, destination);
                    t.Same(effect.exposure, 0.001f, "exposure 0 is raised to 0.001 and stored");
                    t.Same(Exposure(effect), 0.001f, "and reaches the shader so");
                    Object.DestroyImmediate(effect.gameObject);
                }

                // The adaptive operators: the chain, the first and later adaptation passes.
                {
                    TonemappingEffect effect = Make("adaptive");
                    effect.tonemapType = 5;
                    string lines = Frame(effect, gradient, destination);
                    string f = ((int)Fixture.Get(effect, "adaptedLuminanceFormat")).ToString();
                    t.Same(f, SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.RGHalf) ? "13" : "2", "the luminance format");
                    string chain = "";
                    for (int k = 0, size = 128; k < 8; ++k, size /= 2)
                        chain += "get t" + (k + 2) + " " + size + "x" + size + " depth 0 format " + f + "\n";
                    t.Same(Regex.Matches(lines, "^get ", RegexOptions.Multiline).Count, 9, "measureSize 256: the square and 8 chain targets");
                    t.That(lines.StartsWith("get t1 256x256 depth 0 format " + f + "\ncopy src -> t1\n" + chain + "blit t1 -> t2 pass 1\ncopy t2 -> t3\n"),
                           "the square, the chain 128 down to 1, plain copies for operator A: " + lines);
                    t.That(lines.EndsWith("copy t8 -> t9\nblit t9 -> lum pass 3\nblit src -> dst pass 0\n" +
                                          "release t2\nrelease t3\nrelease t4\nrelease t5\nrelease t6\nrelease t7\nrelease t8\nrelease t9\nrelease t1\n"),
                           "the first adaptive frame uses pass 3, the chain goes back in index order, then the square: " + lines);
                    t.That(Frame(effect, gradient, destination).Contains("blit t9 -> lum pass 2\n"), "a later frame adapts with pass 2");
                    effect.tonemapType = 6;
                    lines = Frame(effect, gradient, destination);
                    t.That(lines.Contains("blit t2 -> t3 pass 9\n") && lines.Contains("blit t8 -> t9 pass 9\n") &&
                           lines.Contains("blit t9 -> lum pass 2\nblit src -> dst pass 10\n"), "operator B downsamples with pass 9 and maps with pass 10: " + lines);
                    Material material = (Material)Fixture.Get(effect, "operatorMaterial");
                    t.Same(material.GetVector("_HdrParams"), new Vector4(0.4f, 0.4f, 0.4f, 4.0f), "grey point three times and the squared white level");
                    effect.enabled = false;
                    effect.enabled = true;
                    t.That(Frame(effect, gradient, destination).Contains("-> lum pass 3\n"), "after re-enabling the adaptation starts fresh");

                    effect.tonemapType = 9;
                    EngineLog.Clear();
                    lines = Frame(effect, gradient, destination);
                    t.That(lines.Contains("copy src -> dst\n") && EngineLog.Text().Contains("Unknown tonemapping operator"),
                           "an operator outside the table is measured, then copied with an error: " + lines);
                    t.Same(BlitRecorder.LiveTemporaries(), 0, "every chain target goes back");

                    effect.tonemapType = 5;
                    effect.adaptSpeed = -1;
                    effect.greyPoint = 0;
                    effect.measureSize = 1;
                    lines = Frame(effect, gradient, destination);
                    t.That(lines.StartsWith("get t1 2x2 depth 0 format " + f + "\ncopy src -> t1\nget t2 1x1 depth 0 format " + f + "\nblit t1 -> t2 pass 1\nblit t2 -> lum pass 2\n"),
                           "measureSize 1 is measured as 2: one chain target: " + lines);
                    t.Same(effect.adaptSpeed, 0.001f, "adaptSpeed raised to 0.001");
                    t.Same(effect.greyPoint, 0.001f, "greyPoint raised to 0.001");
                    Object.DestroyImmediate(effect.gameObject);
                }

                // The user curve.
                {
                    TonemappingEffect effect = Make("curve");
                    effect.tonemapType = 1;
                    t.Same(Frame(effect, gradient, destination), "blit src -> dst pass 4\n", "the user curve: pass 4");
                    t.Same(effect.mappingCurve.length, 2, "an empty curve becomes the two-key default");
                    t.Same(effect.mappingCurve.keys[1].time, 2.0f, "ending at time 2");
                    Material material = (Material)Fixture.Get(effect, "operatorMaterial");
                    t.Same(material.GetFloat("_RangeScale"), 0.5f, "range scale 0.5");
                    effect.mappingCurve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(4, 1));
                    t.Same(effect.BakeCurve(), 0.25f, "a curve ending at 4: range scale 0.25");
                    Texture2D strip = (Texture2D)Fixture.Get(effect, "curveTexture");
                    t.Same(strip.width * 10 + strip.height, 2561, "the strip is 256 x 1");
                    t.Same((int)(strip.GetPixels()[255].r * 255 + 0.5f), 255, "the last texel holds the curve's end");
                    effect.enabled = false;
                    t.That(!(Texture2D)Fixture.Get(effect, "curveTexture"), "disabling drops the strip");
                    Object.DestroyImmediate(effect.gameObject);
                }

                // Pixels: an HDR ramp from 0 to 4 in a half-float target maps below 1, in order.
                if (SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.ARGBHalf))
                {
                    RenderTexture hdr = new RenderTexture(64, 4, 0, RenderTextureFormat.ARGBHalf);
                    hdr.filterMode = FilterMode.Point;
                    Material ramp = new Material(Fixture.Find("Hidden/HDR Ramp"));
                    Graphics.Blit(gradient, hdr, ramp, 0);
                    RenderTexture mapped = Fixture.Target(64, 4);
                    foreach (int type in new[] { 0, 2, 3, 4, 5, 6 })
                    {
                        TonemappingEffect effect = Make("pixels " + type);
                        effect.tonemapType = type;
                        effect.exposure = 1.0f;
                        Frame(effect, hdr, mapped);
                        Color32[] pixels = Fixture.Read(mapped);
                        bool ordered = true, below = true;
                        for (int x = 1; x < 64; ++x)
                            ordered &= pixels[x].r >= pixels[x - 1].r;
                        for (int x = 16; x < 64; ++x)
                            below &= pixels[x].r < 255;
                        t.That(ordered, "operator " + type + " keeps the ramp's order");
                        t.That(below, "operator " + type + " maps values above 1 below 1: " + Fixture.Text(pixels[63]));
                        t.That(pixels[63].r > pixels[17].r, "operator " + type + " keeps the ramp rising: " + Fixture.Text(pixels[17]) + " " + Fixture.Text(pixels[63]));
                        Object.DestroyImmediate(effect.gameObject);
                    }
                }
            });
        }
    }
}
