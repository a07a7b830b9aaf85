using System;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // Twirl, vortex, fisheye and the two blurs: parameters, sequences and pixels.
    public static class DistortionBlurCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                RenderTexture checkerboard = Fixture.Checkerboard(64, 64, 8);
                RenderTexture destination = Fixture.Target(64, 64);
                Color32[] original = Fixture.Read(checkerboard);

                // Angle 0 leaves a checkerboard unchanged.
                foreach (Type type in new[] { typeof(TwirlEffect), typeof(VortexEffect) })
                {
                    GameObject host = Fixture.CameraObject(type.Name);
                    Component effect = host.AddComponent(type);
                    type.GetField("shader").SetValue(effect, Fixture.Find(type == typeof(TwirlEffect) ? "Hidden/Twirl Effect" : "Hidden/Vortex Effect"));
                    type.GetField("angle").SetValue(effect, 0.0f);
                    t.Same(Fixture.Frame(effect, checkerboard, destination), "blit src -> dst all\n", type.Name + "'s sequence");
                    t.That(Fixture.MaxDifference(Fixture.Read(destination), original) <= 1, type.Name + " at angle 0 leaves the image unchanged");
                    type.GetField("angle").SetValue(effect, 90.0f);
                    Fixture.Frame(effect, checkerboard, destination);
                    t.That(Fixture.MaxDifference(Fixture.Read(destination), original) > 100, type.Name + " at angle 90 distorts");
                    Material material = (Material)Fixture.Get(effect, "material");
                    Vector4 centreRadius = material.GetVector("_CenterRadius");
                    t.That(centreRadius == new Vector4(0.5f, 0.5f, ((Vector2)type.GetField("radius").GetValue(effect)).x,
                                                       ((Vector2)type.GetField("radius").GetValue(effect)).y), type.Name + "'s centre and radius");
                    Object.DestroyImmediate(host);
                }

                // On a target stored upside down the centre and direction mirror.
                {
                    float angle = 50;
                    Vector2 center = new Vector2(0.5f, 0.2f);
                    ImageEffectUtility.MirrorForFlippedTarget(-1.0f / 64, ref angle, ref center);
                    t.Near(center.y, 0.8f, 1e-6f, "a negative texel height mirrors centre y");
                    t.Same(center.x, 0.5f, "centre x stays");
                    t.Same(angle, -50.0f, "a negative texel height reverses the direction");
                    angle = 50;
                    center = new Vector2(0.5f, 0.2f);
                    ImageEffectUtility.MirrorForFlippedTarget(1.0f / 64, ref angle, ref center);
                    t.That(angle == 50 && center == new Vector2(0.5f, 0.2f), "a positive texel height changes nothing");
                }

                // Fisheye: zero strengths give a zero vector; a 2:1 source
                // doubles the horizontal components.
                {
                    GameObject host = Fixture.CameraObject("fisheye");
                    FisheyeEffect effect = host.AddComponent<FisheyeEffect>();
                    effect.fishEyeShader = Fixture.Find("Hidden/Fisheye Effect");
                    RenderTexture wide = Fixture.Gradient(64, 32);
                    RenderTexture wideDestination = Fixture.Target(64, 32);
                    t.Same(Fixture.Frame(effect, wide, wideDestination), "blit src -> dst all\n", "fisheye's sequence");
                    Material material = (Material)Fixture.Get(effect, "fisheyeMaterial");
                    Vector4 square = effect.StrengthFor(32, 32);
                    Vector4 doubled = material.GetVector("_Strength");
                    t.Near(doubled.x, 2 * square.x, 1e-7f, "a 2:1 source doubles x");
                    t.Near(doubled.z, 2 * square.z, 1e-7f, "a 2:1 source doubles z");
                    t.Same(doubled.y, square.y, "y keeps its strength");
                    t.Near(square.x, 0.05f * 0.15625f, 1e-8f, "the default horizontal strength");
                    effect.bendX = 0;
                    effect.bendY = 0;
                    t.That(effect.StrengthFor(64, 32) == new Vector4(0, 0, 0, 0), "both strengths 0 give (0, 0, 0, 0)");
                    Object.DestroyImmediate(host);
                }

                // Blur with coneSteps 0 scales the quarter-size downsample back.
                {
                    GameObject host = Fixture.CameraObject("blur");
                    BlurEffect effect = host.AddComponent<BlurEffect>();
                    effect.coneShader = Fixture.Find("Hidden/Blur Effect Cone Taps");
                    effect.coneSteps = 0;
                    t.Same(Fixture.Frame(effect, checkerboard, destination),
                           "get t1 16x16 depth 0 format 7\ntaps src -> t1 -1,-1 -1,1 1,1 1,-1\ncopy t1 -> dst\nrelease t1\n",
                           "coneSteps 0");
                    effect.coneSteps = 2;
                    effect.coneSpread = 0.5f;
                    t.Same(Fixture.Frame(effect, checkerboard, destination),
                           "get t1 16x16 depth 0 format 7\ntaps src -> t1 -1,-1 -1,1 1,1 1,-1\n" +
                           "get t2 16x16 depth 0 format 7\ntaps t1 -> t2 -0.5,-0.5 -0.5,0.5 0.5,0.5 0.5,-0.5\nrelease t1\n" +
                           "get t3 16x16 depth 0 format 7\ntaps t2 -> t3 -1,-1 -1,1 1,1 1,-1\nrelease t2\n" +
                           "copy t3 -> dst\nrelease t3\n", "coneSteps 2 widen the taps");
                    Color32[] blurred = Fixture.Read(destination);
                    t.That(Fixture.MaxDifference(blurred, original) > 50, "the blur changes a checkerboard");

                    // A second instance with another shader shares the first one's
                    // material; disabling either destroys it for both.
                    GameObject other = Fixture.CameraObject("blur 2");
                    BlurEffect second = other.AddComponent<BlurEffect>();
                    second.coneShader = Fixture.Find("Hidden/Pass Markers");
                    Material shared = (Material)Fixture.Get(effect, "material");
                    t.That(Fixture.Get(second, "material") == (object)shared && shared.shader == effect.coneShader,
                           "two blurs share the material made from the first shader");
                    second.enabled = false;
                    t.That(!shared, "disabling either blur destroys the shared material");
                    Object.DestroyImmediate(other);
                    Object.DestroyImmediate(host);
                }

                // The optimized blur at full size (downscaleShift 0), one repeat.
                {
                    GameObject host = Fixture.CameraObject("blur optimized");
                    BlurOptimizedEffect effect = host.AddComponent<BlurOptimizedEffect>();
                    effect.blurShader = Fixture.Find("Hidden/Fast Blur");
                    effect.downscaleShift = 0;
                    effect.blurRepeats = 1;
                    string format = ((int)checkerboard.format).ToString();
                    t.Same(Fixture.Frame(effect, checkerboard, destination),
                           "get t1 64x64 depth 0 format " + format + "\nblit src -> t1 pass 0\n" +
                           "get t2 64x64 depth 0 format " + format + "\nblit t1 -> t2 pass 1\nrelease t1\n" +
                           "get t3 64x64 depth 0 format " + format + "\nblit t2 -> t3 pass 2\nrelease t2\n" +
                           "copy t3 -> dst\nrelease t3\n", "downscaleShift 0 runs at full size");
                    effect.downscaleShift = 2;
                    effect.blurVariant = 1;
                    string lines = Fixture.Frame(effect, checkerboard, destination);
                    t.That(lines.StartsWith("get t1 16x16") && lines.Contains("pass 3") && lines.Contains("pass 4") && !lines.Contains("pass 1"),
                           "the alternative pair at a quarter size: " + lines);
                    Object.DestroyImmediate(host);
                }
            });
        }
    }
}
