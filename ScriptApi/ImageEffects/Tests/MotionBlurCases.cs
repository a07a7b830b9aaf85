using System;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // Camera motion blur: the buffers and their sizes, the velocity limit,
    // the filters' passes, the hidden camera, and a static camera's frame.
    public static class MotionBlurCases
    {
        static CameraMotionBlurEffect Make(string name)
        {
            CameraMotionBlurEffect effect = Fixture.CameraObject(name).AddComponent<CameraMotionBlurEffect>();
            effect.motionBlurShader = Fixture.Find("Hidden/Camera Motion Blur");
            effect.computeFilterShader = Fixture.Find("Hidden/Camera Motion Blur Compute");
            effect.velocityClearShader = Fixture.Find("Hidden/Velocity Clear");
            Fixture.Call(effect, "Start");
            return effect;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                RenderTexture gradient = Fixture.Gradient(16, 16);
                RenderTexture destination = Fixture.Target(16, 16);
                try
                {
                    Fixture.ExpectCopiesWithoutShadersOrDepth<CameraMotionBlurEffect>(t, Make, gradient, destination);

                    {
                        CameraMotionBlurEffect effect = Make("sequences");
                        string f = SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.RGHalf) ? "13" : "2";
                        string lines = Fixture.Frame(effect, gradient, destination);
                        t.Same(lines, "get t1 16x16 depth 0 format " + f + "\nget t2 2x2 depth 0 format " + f + "\nget t3 2x2 depth 0 format " + f + "\n" +
                                      "blit src -> t1 pass 0\nblit t1 -> t2 pass 2\nblit t2 -> t3 pass 3\nblit src -> dst pass 4\n" +
                                      "release t1\nrelease t2\nrelease t3\n",
                               "the tiled filter: velocity, 8-texel tiles, neighbours, the blur");
                        foreach (object[] c in new[] { new object[] { 1.0f, 2, 2.0f }, new object[] { 30.0f, 2, 10.0f }, new object[] { 30.0f, 4, 10.0f },
                                                       new object[] { 30.0f, 1, 30.0f } })
                        {
                            effect.velocityLimit = (float)c[0];
                            effect.blurFilter = (int)c[1];
                            Fixture.Frame(effect, gradient, destination);
                            t.Same(effect.velocityLimit, (float)c[2], "velocityLimit " + c[0] + " with filter " + c[1] + " is stored as " + c[2]);
                        }
                        effect.velocityLimit = 8;
                        foreach (int[] c in new[] { new[] { 0, 6 }, new[] { 1, 5 }, new[] { 4, 7 } })
                        {
                            effect.blurFilter = c[0];
                            lines = Fixture.Frame(effect, gradient, destination);
                            t.That(lines.Contains("blit src -> dst pass " + c[1] + "\n"), "filter " + c[0] + " ends with pass " + c[1] + ": " + lines);
                            t.Same(lines.Contains("blit src -> t1 pass 0"), c[0] != 0, "filter " + c[0] + " writes the velocity buffer only when not 0");
                        }
                        effect.blurFilter = 2;
                        effect.displayVelocity = true;
                        t.That(Fixture.Frame(effect, gradient, destination).Contains("blit t1 -> dst pass 1\n"), "displayVelocity shows the velocity buffer");
                        effect.displayVelocity = false;
                        effect.velocityDivisor = 0;
                        t.That(Fixture.Frame(effect, gradient, destination).StartsWith("get t1 16x16 "), "velocityDivisor 0 is used as 1");
                        effect.velocityDivisor = 3;
                        t.That(Fixture.Frame(effect, gradient, destination).StartsWith("get t1 6x6 "), "velocityDivisor 3 rounds up: 6 x 6");
                        effect.velocityDivisor = 1;
                        EffectDevice.supportsFormat = format => format != RenderTextureFormat.RGHalf;
                        lines = Fixture.Frame(effect, gradient, destination);
                        EffectDevice.Reset();
                        t.That(lines.Contains("16x16 depth 0 format 2\n") && lines.Contains("2x2 depth 0 format 2\nget t3 2x2 depth 0 format 2\n"),
                               "without the two-channel half float all three buffers use format 2: " + lines);

                        // Filter 3: the compute-capable material only with compute support.
                        effect.blurFilter = 3;
                        effect.velocityLimit = 30;
                        EffectDevice.supportsComputeShaders = () => false;
                        lines = Fixture.Frame(effect, gradient, destination);
                        EffectDevice.Reset();
                        t.That(lines.EndsWith("blit t1 -> t2 pass 2\nblit t2 -> t3 pass 3\nblit src -> dst pass 4\nrelease t1\nrelease t2\nrelease t3\n"),
                               "filter 3 without compute runs the tiled filter 2: " + lines);
                        t.Same(effect.velocityLimit, 10.0f, "and clamps the limit as filter 2 does");
                        t.That(!(Material)Fixture.Get(effect, "computeFilterMaterial"), "the compute-capable material is never made");
                        // This table's device reports compute (shader level 50), as GLES 3.1 and up do.
                        t.That(SystemInfo.graphicsShaderLevel >= 50 && SystemInfo.supportsComputeShaders, "the device reports compute");
                        effect.velocityLimit = 30;
                        lines = Fixture.Frame(effect, gradient, destination);
                        t.That(lines.EndsWith("blit t1 -> t2 pass 0\nblit t2 -> t3 pass 1\nblit src -> dst pass 2\nrelease t1\nrelease t2\nrelease t3\n") &&
                               (Material)Fixture.Get(effect, "computeFilterMaterial"),
                               "with compute, filter 3 runs on the compute-capable material: " + lines);
                        t.Same(effect.velocityLimit, 30.0f, "and keeps the limit");
                        t.Same(BlitRecorder.LiveTemporaries(), 0, "every temporary goes back");
                        Object.DestroyImmediate(effect.gameObject);
                    }

                    // The hidden camera: none without cleared layers; found again by name.
                    {
                        CameraMotionBlurEffect effect = Make("hidden");
                        string name = CameraMotionBlurEffect.kHiddenCameraPrefix + "hidden" + CameraMotionBlurEffect.kHiddenCameraSuffix;
                        Fixture.Frame(effect, gradient, destination);
                        t.That(!GameObject.Find(name), "no cleared layers: no hidden camera");
                        effect.clearedLayers = 1 << 8;
                        Fixture.Frame(effect, gradient, destination);
                        GameObject hidden = GameObject.Find(name);
                        t.That(hidden && hidden.GetComponent<Camera>() && !hidden.GetComponent<Camera>().enabled, "cleared layers make a disabled hidden camera");
                        // A scene reload forgets the effect's reference; the object is found by name.
                        typeof(CameraMotionBlurEffect).GetField("hiddenCameraObject", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic)
                            .SetValue(effect, null);
                        Fixture.Frame(effect, gradient, destination);
                        t.That((GameObject)Fixture.Get(effect, "hiddenCameraObject") == hidden, "after a reload the hidden camera is found by name, not made twice");
                        effect.enabled = false;
                        t.That(!GameObject.Find(name), "disabling destroys the hidden camera");
                        Object.DestroyImmediate(effect.gameObject);
                    }

                    // Pixels: a static camera's frame equals the source.
                    {
                        RenderTexture checker = Fixture.Checkerboard(32, 32, 4);
                        RenderTexture blurred = Fixture.Target(32, 32);
                        Color32[] original = Fixture.Read(checker);
                        foreach (int filter in new[] { 0, 1, 2, 4 })
                        {
                            CameraMotionBlurEffect effect = Make("static " + filter);
                            effect.blurFilter = filter;
                            Fixture.Frame(effect, checker, blurred);
                            Fixture.Frame(effect, checker, blurred);
                            Color32[] pixels = Fixture.Read(blurred);
                            t.That(Fixture.MaxDifference(pixels, original) <= 1, "filter " + filter + ": a static camera leaves the image: " + Fixture.WorstPixel(pixels, original));
                            Object.DestroyImmediate(effect.gameObject);
                        }
                        // A camera moved between two frames blurs (simulated motion, the tiled filter).
                        CameraMotionBlurEffect moving = Make("moving");
                        moving.simulateMotion = true;
                        moving.simulatedMotion = new Vector3(3, 0, 0);
                        moving.velocityGain = 4;
                        Fixture.Frame(moving, checker, blurred);
                        t.That(Fixture.MaxDifference(Fixture.Read(blurred), original) > 20, "a moving camera blurs the checkerboard");
                        Object.DestroyImmediate(moving.gameObject);
                    }
                }
                finally { EffectDevice.Reset(); }
            });
        }
    }
}
