using System;
using System.Text.RegularExpressions;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // Sun shafts: the extraction, the radial blur rounds and their steps,
    // the working sizes, the sun behind the camera and the skybox path.
    public static class SunShaftsCases
    {
        static SunShaftsEffect Make(string name)
        {
            SunShaftsEffect effect = Fixture.CameraObject(name).AddComponent<SunShaftsEffect>();
            effect.shaftShader = Fixture.Find("Hidden/Sun Shafts Composite");
            effect.clearShader = Fixture.Find("Hidden/Simple Clear");
            return effect;
        }

        static int Count(string lines, string pattern) { return Regex.Matches(lines, pattern, RegexOptions.Multiline).Count; }

        static Vector4 Parameter(SunShaftsEffect effect, string name)
        {
            return ((Material)Fixture.Get(effect, "shaftMaterial")).GetVector(name);
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                RenderTexture gradient = Fixture.Gradient(16, 16);
                RenderTexture destination = Fixture.Target(16, 16);
                Color32[] original = Fixture.Read(gradient);

                Fixture.ExpectCopiesWithoutShadersOrDepth<SunShaftsEffect>(t, Make, gradient, destination);

                {
                    SunShaftsEffect effect = Make("defaults");
                    string lines = Fixture.Frame(effect, gradient, destination);
                    string f = Regex.Match(lines, "format ([0-9]+)").Groups[1].Value;
                    string get = " 8x8 depth 0 format " + f + "\n";
                    t.Same(lines, "get t1" + get + "blit src -> t1 pass 2\n" +
                                  "get t2" + get + "blit t1 -> t2 pass 1\nrelease t1\nget t3" + get + "blit t2 -> t3 pass 1\nrelease t2\n" +
                                  "get t4" + get + "blit t3 -> t4 pass 1\nrelease t3\nget t5" + get + "blit t4 -> t5 pass 1\nrelease t4\n" +
                                  "blit src -> dst pass 0\nrelease t5\n",
                           "half size, the depth extraction, two rounds of two radial blurs, the composite");
                    t.That((effect.GetComponent<Camera>().depthTextureMode & DepthTextureMode.Depth) != 0, "the sky from depth asks for the depth texture");
                    float[] steps = { 1, 6, 12, 18 };
                    for (int i = 0; i < 4; ++i)
                        t.Same(SunShaftsEffect.RadialStep(i) * 768.0f, steps[i], "radial blur " + i + "'s step in 1/768");
                    t.That(Mathf.Abs(Parameter(effect, "_BlurRadius4").x - 2.5f * 24.0f / 768.0f) < 1e-6f, "the step after the last blit is 24/768, unused");
                    t.Same(Parameter(effect, "_SunColor"), (Vector4)(Color.white * 1.15f), "without a sun source the shafts are drawn");
                    t.Same(Parameter(effect, "_SunPosition"), new Vector4(0.5f, 0.5f, 0.0f, 0.75f), "centred on the screen at depth 0");

                    foreach (int[] c in new[] { new[] { 0, 1 }, new[] { 9, 4 }, new[] { 3, 3 } })
                    {
                        effect.radialBlurRounds = c[0];
                        lines = Fixture.Frame(effect, gradient, destination);
                        t.Same(effect.radialBlurRounds, c[1], "radialBlurRounds " + c[0] + " is stored as " + c[1]);
                        t.Same(Count(lines, " pass 1$"), 2 * c[1], "radialBlurRounds " + c[0] + " blurs " + 2 * c[1] + " times");
                    }
                    foreach (int[] c in new[] { new[] { 0, 4 }, new[] { 2, 16 }, new[] { 5, 4 } })
                    {
                        effect.shaftResolution = c[0];
                        lines = Fixture.Frame(effect, gradient, destination);
                        t.That(lines.StartsWith("get t1 " + c[1] + "x" + c[1] + " "), "shaftResolution " + c[0] + " works at " + c[1] + ": " + lines);
                    }
                    effect.blendMode = 3;
                    t.That(Fixture.Frame(effect, gradient, destination).Contains("blit src -> dst pass 4\n"), "another blend mode composites with pass 4");
                    t.Same(BlitRecorder.LiveTemporaries(), 0, "every temporary goes back");
                    Object.DestroyImmediate(effect.gameObject);
                }

                // A sun behind the camera adds nothing.
                {
                    SunShaftsEffect effect = Make("behind");
                    GameObject sun = new GameObject("sun");
                    sun.transform.position = new Vector3(0, 0, -10);
                    effect.sunSource = sun.transform;
                    effect.blendMode = 1;
                    effect.brightThreshold = new Color(0, 0, 0, 1);
                    effect.skyFromDepth = false;
                    Fixture.Frame(effect, gradient, destination);
                    t.Same(Parameter(effect, "_SunColor"), Vector4.zero, "a sun behind the camera: zero sun colour");
                    t.That(Fixture.MaxDifference(Fixture.Read(destination), original) <= 1,
                           "and the composite leaves the image: " + Fixture.WorstPixel(Fixture.Read(destination), original));
                    sun.transform.position = new Vector3(0, 0, 10);
                    Fixture.Frame(effect, gradient, destination);
                    t.That(Parameter(effect, "_SunColor").x > 1.0f, "a sun in front is drawn");
                    Object.DestroyImmediate(sun);
                    Object.DestroyImmediate(effect.gameObject);
                }

                // The skybox path: format 9 on an HDR camera, 7 otherwise.
                {
                    SunShaftsEffect effect = Make("skybox");
                    effect.skyFromDepth = false;
                    Camera camera = effect.GetComponent<Camera>();
                    string lines = Fixture.Frame(effect, gradient, destination);
                    t.That(lines.Contains("get t2 16x16 depth 0 format 7\nblit src -> t1 pass 3\nrelease t2\n"), "the skybox image at the source size, format 7: " + lines);
                    t.That((camera.depthTextureMode & DepthTextureMode.Depth) == 0, "the skybox path asks for no depth texture");
                    // The light pre-pass path renders in HDR whatever the quality level's anti-aliasing.
                    camera.renderingPath = RenderingPath.DeferredLighting;
                    camera.hdr = true;
                    t.That(camera.hdr || !SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.ARGBHalf), "the camera renders in HDR");
                    if (camera.hdr)
                    {
                        lines = Fixture.Frame(effect, gradient, destination);
                        t.That(lines.Contains("get t2 16x16 depth 0 format 9\n"), "an HDR camera's skybox image uses format 9: " + lines);
                    }
                    Object.DestroyImmediate(effect.gameObject);
                }
            });
        }
    }
}
