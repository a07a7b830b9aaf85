using System;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // Screen-space ambient occlusion: the Start checks, the clamps, the
    // sequences with and without the blur, and a crease in pixels.
    public static class OcclusionCases
    {
        static AmbientOcclusionEffect Make(string name)
        {
            AmbientOcclusionEffect effect = Fixture.CameraObject(name).AddComponent<AmbientOcclusionEffect>();
            effect.occlusionShader = Fixture.Find("Hidden/Screen Space Ambient Occlusion");
            Fixture.Call(effect, "Start");
            return effect;
        }

        static Vector4 Parameter(AmbientOcclusionEffect effect, string name)
        {
            return ((Material)Fixture.Get(effect, "occlusionMaterial")).GetVector(name);
        }

        // Depth as a share of the far plane, in z and w as the
        // depth-and-normals texture keeps it.
        static Color Encoded(float depth)
        {
            float scaled = depth * 255.0f;
            float high = Mathf.Floor(scaled);
            return new Color(0.5f, 0.5f, high / 255.0f, scaled - high);
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                RenderTexture gradient = Fixture.Gradient(16, 16);
                RenderTexture destination = Fixture.Target(16, 16);
                try
                {
                    {
                        AmbientOcclusionEffect effect = Fixture.CameraObject("no shader").AddComponent<AmbientOcclusionEffect>();
                        t.That((effect.GetComponent<Camera>().depthTextureMode & DepthTextureMode.DepthNormals) != 0, "enabling asks for depth and normals");
                        Fixture.Call(effect, "Start");
                        t.That(!effect.enabled, "without its shader Start disables the effect");
                        t.Same(Fixture.Frame(effect, gradient, destination), "copy src -> dst\n", "and a frame is a copy");
                        Object.DestroyImmediate(effect.gameObject);

                        effect = Fixture.CameraObject("one pass").AddComponent<AmbientOcclusionEffect>();
                        effect.occlusionShader = Fixture.Find("Hidden/Grayscale Effect");
                        Fixture.Call(effect, "Start");
                        t.That(!effect.enabled, "a shader without exactly five passes is refused");
                        Object.DestroyImmediate(effect.gameObject);

                        EffectDevice.supportsFormat = format => format != RenderTextureFormat.Depth;
                        effect = Make("no depth");
                        t.That(!effect.enabled, "without depth textures Start disables the effect");
                        t.Same(Fixture.Frame(effect, gradient, destination), "copy src -> dst\n", "and a frame is a copy");
                        EffectDevice.Reset();
                        Object.DestroyImmediate(effect.gameObject);

                        effect = Make("lost shader");
                        t.That(effect.enabled, "a suitable device and shader pass Start");
                        effect.occlusionShader = null;
                        t.Same(Fixture.Frame(effect, gradient, destination), "copy src -> dst\n", "a shader gone later: the frame is a copy");
                        t.That(!effect.enabled, "and the effect disables itself");
                        Object.DestroyImmediate(effect.gameObject);
                    }

                    {
                        AmbientOcclusionEffect effect = Make("sequences");
                        string f = ((int)RenderTextureFormat.Default).ToString();
                        t.Same(Fixture.Frame(effect, gradient, destination),
                               "get t1 8x8 depth 0 format " + f + "\nblit screen -> t1 pass 1\nget t2 16x16 depth 0 format " + f + "\n" +
                               "blit screen -> t2 pass 3\nrelease t1\nget t3 16x16 depth 0 format " + f + "\nblit src -> t3 pass 3\nrelease t2\n" +
                               "blit src -> dst pass 4\nrelease t3\n",
                               "the default: half-size occlusion from depth alone, two full-size blurs, the composite");
                        t.Same(Parameter(effect, "_NoiseScale"), new Vector4(8, 8, 0, 0), "without a noise texture the noise scale is the target's size");
                        effect.blurTexels = 0;
                        effect.samplePass = 2;
                        t.Same(Fixture.Frame(effect, gradient, destination),
                               "get t1 8x8 depth 0 format " + f + "\nblit src -> t1 pass 2\nblit src -> dst pass 4\nrelease t1\n",
                               "blurTexels 0: one occlusion pass from the source, then the composite");
                        foreach (int[] c in new[] { new[] { 0, 1, 16 }, new[] { 10, 6, 2 } })
                        {
                            effect.targetDivisor = c[0];
                            string lines = Fixture.Frame(effect, gradient, destination);
                            t.Same(effect.targetDivisor, c[1], "targetDivisor " + c[0] + " is stored as " + c[1]);
                            t.That(lines.StartsWith("get t1 " + c[2] + "x" + c[2] + " "), "targetDivisor " + c[0] + ": " + lines);
                        }
                        effect.distanceAttenuation = 0;
                        effect.radius = 9;
                        effect.occlusionStrength = 0;
                        effect.minDepthDelta = 0;
                        effect.blurTexels = 7;
                        Fixture.Frame(effect, gradient, destination);
                        t.Same(effect.distanceAttenuation, 0.2f, "distanceAttenuation 0 is raised to 0.2");
                        t.Same(Parameter(effect, "_Params"), new Vector4(1.0f, 0.00001f, 5.0f, 0.5f), "the clamped parameters, the attenuation as its reciprocal 5");
                        t.Same(effect.blurTexels, 4, "blurTexels 7 is stored as 4");
                        t.Same(BlitRecorder.LiveTemporaries(), 0, "every temporary goes back");
                        effect.enabled = false;
                        t.That(!(Material)Fixture.Get(effect, "occlusionMaterial"), "disabling destroys the material");
                        Object.DestroyImmediate(effect.gameObject);
                    }

                    // Pixels: a crease (a valley in depth across the middle
                    // third) darkens; the flat thirds keep the image.
                    {
                        RenderTexture depth = Fixture.Picture(48, 16, (x, y) =>
                            Encoded(x < 16 || x >= 32 ? 0.3f : 0.3f + 0.1f * (1.0f - Mathf.Abs(x - 23.5f) / 8.0f)));
                        RenderTexture grey = Fixture.Picture(48, 16, (x, y) => new Color(0.8f, 0.8f, 0.8f, 1));
                        RenderTexture shaded = Fixture.Target(48, 16);
                        AmbientOcclusionEffect effect = Make("crease");
                        effect.targetDivisor = 1;
                        effect.blurTexels = 0;
                        Fixture.Frame(effect, grey, shaded);
                        ((Material)Fixture.Get(effect, "occlusionMaterial")).SetTexture("_CameraDepthNormalsTexture", depth);
                        Fixture.Frame(effect, grey, shaded);
                        Color32[] pixels = Fixture.Read(shaded);
                        Color32[] original = Fixture.Read(grey);
                        int flatWorst = 0;
                        for (int y = 0; y < 16; ++y)
                            for (int x = 0; x < 48; ++x)
                                if (x < 8 || x >= 40)
                                    flatWorst = Math.Max(flatWorst, Math.Abs(pixels[x + 48 * y].r - original[x + 48 * y].r));
                        t.That(flatWorst <= 1, "open flat areas stay within 1: " + flatWorst);
                        Color32 valley = pixels[23 + 48 * 8];
                        t.That(valley.r + 10 < original[23 + 48 * 8].r, "the crease darkens: " + Fixture.Text(valley));
                        Object.DestroyImmediate(effect.gameObject);
                    }
                }
                finally { EffectDevice.Reset(); }
            });
        }
    }
}
