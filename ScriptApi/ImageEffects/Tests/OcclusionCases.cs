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

        const float kFar = 10.0f;
        const float kAspect = 3.0f;  // the 48 x 16 pictures
        static readonly Vector3 kFacing = new Vector3(0, 0, 1);
        // A plane through (0, 0, -1) in view space, turned 11.5 degrees about y.
        static readonly Vector3 kTilted = new Vector3(0.2f, 0, 0.9797959f);

        // Depth as a share of the far plane in z and w, and the view-space
        // normal stereographically in x and y, as the depth-and-normals
        // texture keeps them.
        static Color Encoded(float depth, Vector3 normal)
        {
            float scaled = depth * 255.0f;
            float high = Mathf.Floor(scaled);
            float nx = normal.x / (normal.z + 1.0f) / 1.7777f * 0.5f + 0.5f;
            float ny = normal.y / (normal.z + 1.0f) / 1.7777f * 0.5f + 0.5f;
            return new Color(nx, ny, high / 255.0f, scaled - high);
        }

        // The view distance of the tilted plane at column x: where the ray
        // through the column's centre meets it.
        static float TiltedDepth(int x)
        {
            float across = ((x + 0.5f) / 48.0f * 2.0f - 1.0f) * Mathf.Tan(30.0f * Mathf.Deg2Rad) * kAspect;
            return kTilted.z / (kTilted.z - kTilted.x * across);
        }

        // The image through the effect with `depthNormals` as the camera's
        // depth-and-normals texture.
        static Color32[] Shade(AmbientOcclusionEffect effect, RenderTexture image, RenderTexture depthNormals)
        {
            RenderTexture shaded = Fixture.Target(image.width, image.height);
            Fixture.Frame(effect, image, shaded);
            ((Material)Fixture.Get(effect, "occlusionMaterial")).SetTexture("_CameraDepthNormalsTexture", depthNormals);
            Fixture.Frame(effect, image, shaded);
            return Fixture.Read(shaded);
        }

        // The largest change of red over the columns `counted`.
        static int WorstChange(Color32[] pixels, Color32[] original, Func<int, bool> counted)
        {
            int worst = 0;
            for (int i = 0; i < pixels.Length; ++i)
                if (counted(i % 48))
                    worst = Math.Max(worst, Math.Abs(pixels[i].r - original[i].r));
            return worst;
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

                    // Pixels, in world units: a camera with a far plane of 10
                    // looks at a flat surface 1 unit away with a groove 0.1
                    // deep across the middle third: the groove darkens, the
                    // open flat parts keep the image. A surface tilted away
                    // keeps it too: its own points never occlude it.
                    // (Unblurred, but for the step below.)
                    {
                        RenderTexture grooved = Fixture.Picture(48, 16, (x, y) =>
                            Encoded(0.1f * (x < 16 || x >= 32 ? 1.0f : 1.0f + 0.1f * (1.0f - Mathf.Abs(x - 23.5f) / 8.0f)), kFacing));
                        RenderTexture tilted = Fixture.Picture(48, 16, (x, y) => Encoded(TiltedDepth(x) / kFar, kTilted));
                        RenderTexture grey = Fixture.Picture(48, 16, (x, y) => new Color(0.8f, 0.8f, 0.8f, 1));
                        Color32[] original = Fixture.Read(grey);
                        AmbientOcclusionEffect effect = Make("crease");
                        Camera camera = effect.GetComponent<Camera>();
                        camera.farClipPlane = kFar;
                        camera.aspect = kAspect;
                        effect.targetDivisor = 1;
                        effect.blurTexels = 0;

                        Color32[] pixels = Shade(effect, grey, grooved);
                        t.That(WorstChange(pixels, original, x => x < 8 || x >= 40) <= 1,
                               "open flat areas stay within 1: " + WorstChange(pixels, original, x => x < 8 || x >= 40));
                        Color32 valley = pixels[23 + 48 * 8];
                        t.That(valley.r + 10 < original[23 + 48 * 8].r, "the groove darkens: " + Fixture.Text(valley));

                        pixels = Shade(effect, grey, tilted);
                        t.That(WorstChange(pixels, original, x => x >= 8 && x < 40) <= 2,
                               "a tilted flat surface stays within 2: " + WorstChange(pixels, original, x => x >= 8 && x < 40));

                        // A surface 0.15 in front of another, left of column
                        // 24: the one behind is shaded along the step, and
                        // the blur keeps that shade off the one in front.
                        RenderTexture step = Fixture.Picture(48, 16, (x, y) => Encoded((x < 24 ? 1.0f : 1.15f) / kFar, kFacing));
                        effect.blurTexels = 2;
                        pixels = Shade(effect, grey, step);
                        t.That(pixels[25 + 48 * 8].r + 10 < original[25 + 48 * 8].r,
                               "the surface behind is shaded at the step: " + Fixture.Text(pixels[25 + 48 * 8]));
                        t.That(WorstChange(pixels, original, x => x >= 8 && x < 24) <= 2,
                               "the blur keeps the shade off the surface in front: " + WorstChange(pixels, original, x => x >= 8 && x < 24));
                        Object.DestroyImmediate(effect.gameObject);
                    }
                }
                finally { EffectDevice.Reset(); }
            });
        }
    }
}
