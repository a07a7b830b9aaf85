using System;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // Grayscale, sepia, screen overlay and accumulation: their sequences, and
    // pixels on llvmpipe (the pass markers show which pass drew).
    public static class SimpleEffectCases
    {
        // Pass k of the marker shader writes red (k + 1) x 40, green 255 minus that.
        static bool IsMarker(Color32 c, int pass)
        {
            int red = (pass + 1) * 40;
            return Math.Abs(c.r - red) <= 1 && Math.Abs(c.g - (255 - red)) <= 1 && c.b == 0;
        }

        static Texture2D IdentityRamp()
        {
            Texture2D ramp = new Texture2D(256, 1, TextureFormat.RGBA32, false);
            Color[] pixels = new Color[256];
            for (int i = 0; i < 256; ++i)
                pixels[i] = new Color(i / 255f, i / 255f, i / 255f, 1);
            ramp.SetPixels(pixels);
            ramp.wrapMode = TextureWrapMode.Clamp;
            ramp.Apply();
            return ramp;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                RenderTexture gradient = Fixture.Gradient(64, 64);
                RenderTexture destination = Fixture.Target(64, 64);

                // Grayscale on a colour gradient, through a ramp of its own and
                // through none: R = G = B everywhere, and the image keeps its
                // luminance (it is not flat, as a white default ramp made it).
                foreach (Texture2D ramp in new[] { IdentityRamp(), null })
                {
                    string name = ramp ? "identity ramp" : "no ramp";
                    GameObject host = Fixture.CameraObject("grayscale");
                    GrayscaleEffect effect = host.AddComponent<GrayscaleEffect>();
                    effect.shader = Fixture.Find("Hidden/Grayscale Effect");
                    effect.rampTexture = ramp;
                    t.Same(Fixture.Frame(effect, gradient, destination), "blit src -> dst all\n", "grayscale's sequence, " + name);
                    Color32[] pixels = Fixture.Read(destination);
                    int spread = 0;
                    bool grey = true;
                    foreach (Color32 c in pixels)
                    {
                        grey &= Math.Abs(c.r - c.g) <= 1 && Math.Abs(c.g - c.b) <= 1;
                        spread = Math.Max(spread, c.r - pixels[0].r);
                    }
                    t.That(grey, "grayscale gives R = G = B, " + name + ": " + Fixture.Text(pixels[pixels.Length - 1]));
                    t.That(spread > 100, "grayscale keeps the gradient's luminance, " + name + ": spread " + spread);
                    Object.DestroyImmediate(host);
                }

                // Sepia draws every pass: the marker's last pass shows.
                {
                    GameObject host = Fixture.CameraObject("sepia");
                    SepiaToneEffect effect = host.AddComponent<SepiaToneEffect>();
                    effect.shader = Fixture.Find("Hidden/Pass Markers");
                    t.Same(Fixture.Frame(effect, gradient, destination), "blit src -> dst all\n", "sepia's sequence");
                    t.That(IsMarker(Fixture.Read(destination)[100], 4), "sepia draws all passes, the last on top");
                    Object.DestroyImmediate(host);
                }

                // The overlay blends with pass blendMode, also without an overlay texture.
                {
                    GameObject host = Fixture.CameraObject("overlay");
                    ScreenOverlayEffect effect = host.AddComponent<ScreenOverlayEffect>();
                    effect.overlayBlendShader = Fixture.Find("Hidden/Pass Markers");
                    foreach (int mode in new[] { 3, 0, 2 })
                    {
                        effect.blendMode = mode;
                        t.Same(Fixture.Frame(effect, gradient, destination), "blit src -> dst pass " + mode + "\n", "overlay mode " + mode);
                        t.That(IsMarker(Fixture.Read(destination)[100], mode), "overlay mode " + mode + " draws with pass " + mode);
                    }
                    Object.DestroyImmediate(host);
                }

                // Accumulation: trailAmount clamps to 0.92 and is stored back;
                // the buffer starts from the first frame and is made again when
                // the size changes.
                {
                    GameObject host = Fixture.CameraObject("accumulation");
                    AccumulationMotionBlurEffect effect = host.AddComponent<AccumulationMotionBlurEffect>();
                    effect.shader = Fixture.Find("Hidden/Accumulation Motion Blur");
                    effect.trailAmount = 1;
                    string lines = Fixture.Frame(effect, gradient, destination);
                    t.Bits(effect.trailAmount, 0.92f, "trailAmount 1 is clamped to 0.92");
                    RenderTexture buffer = (RenderTexture)Fixture.Get(effect, "trailBuffer");
                    string[] steps = lines.TrimEnd('\n').Split('\n');
                    t.That(steps.Length == 3 && steps[0].StartsWith("copy src -> #") && steps[1].StartsWith("blit src -> #") &&
                           steps[1].EndsWith(" all") && steps[2].EndsWith(" -> dst"), "the first frame seeds the buffer: " + lines);
                    t.That(Fixture.MaxDifference(Fixture.Read(destination), Fixture.Read(gradient)) <= 2,
                           "the first frame shows the image without trails");

                    Fixture.Frame(effect, gradient, destination);
                    t.That(Fixture.Get(effect, "trailBuffer") == (object)buffer, "the same size keeps the buffer");
                    RenderTexture larger = Fixture.Gradient(96, 48);
                    RenderTexture largerDestination = Fixture.Target(96, 48);
                    Fixture.Frame(effect, larger, largerDestination);
                    RenderTexture remade = (RenderTexture)Fixture.Get(effect, "trailBuffer");
                    t.That(!buffer && remade && remade.width == 96 && remade.height == 48, "a new size makes the buffer again");

                    // A softened trail goes through a quarter-size copy it gives back.
                    effect.softenTrail = true;
                    lines = Fixture.Frame(effect, larger, largerDestination);
                    t.That(lines.StartsWith("get t1 24x12 depth 0 format 7\ncopy #") && lines.Contains(" -> t1\ncopy t1 -> #") &&
                           lines.Contains("release t1\n"), "the softened trail's quarter-size copy: " + lines);
                    t.Same(BlitRecorder.LiveTemporaries(), 0, "the softened trail gives its copy back");
                    Object.DestroyImmediate(host);
                }

                // No render textures: the accumulation effect disables itself at Start.
                {
                    GameObject host = Fixture.CameraObject("no render textures");
                    AccumulationMotionBlurEffect effect = host.AddComponent<AccumulationMotionBlurEffect>();
                    effect.shader = Fixture.Find("Hidden/Accumulation Motion Blur");
                    EffectDevice.supportsRenderTextures = () => false;
                    Fixture.Call(effect, "Start");
                    EffectDevice.Reset();
                    t.Same(effect.enabled, false, "no render textures disables accumulation at Start");
                    Object.DestroyImmediate(host);
                }
            });
        }
    }
}
