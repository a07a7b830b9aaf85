using System;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // The contract every effect keeps: a frame that cannot run is exactly one
    // plain copy, every temporary goes back, materials follow their shader,
    // and the support checks disable without side effects.
    public static class BaseCases
    {
        // An effect of each kind with its own shader set (or none).
        static Component Make(GameObject host, Type type, bool withShader)
        {
            Component effect = host.AddComponent(type);
            string field = null, shader = null;
            if (type == typeof(GrayscaleEffect)) { field = "shader"; shader = "Hidden/Grayscale Effect"; }
            else if (type == typeof(SepiaToneEffect)) { field = "shader"; shader = "Hidden/Sepia Tone Effect"; }
            else if (type == typeof(AccumulationMotionBlurEffect)) { field = "shader"; shader = "Hidden/Accumulation Motion Blur"; }
            else if (type == typeof(TwirlEffect)) { field = "shader"; shader = "Hidden/Twirl Effect"; }
            else if (type == typeof(VortexEffect)) { field = "shader"; shader = "Hidden/Vortex Effect"; }
            else if (type == typeof(ScreenOverlayEffect)) { field = "overlayBlendShader"; shader = "Hidden/Screen Overlay Blend"; }
            else if (type == typeof(FisheyeEffect)) { field = "fishEyeShader"; shader = "Hidden/Fisheye Effect"; }
            else if (type == typeof(BlurEffect)) { field = "coneShader"; shader = "Hidden/Blur Effect Cone Taps"; }
            else if (type == typeof(BlurOptimizedEffect)) { field = "blurShader"; shader = "Hidden/Fast Blur"; }
            type.GetField(field).SetValue(effect, withShader ? Fixture.Find(shader) : null);
            return effect;
        }

        static readonly Type[] kEffects = {
            typeof(GrayscaleEffect), typeof(SepiaToneEffect), typeof(AccumulationMotionBlurEffect), typeof(TwirlEffect),
            typeof(VortexEffect), typeof(ScreenOverlayEffect), typeof(FisheyeEffect), typeof(BlurEffect),
            typeof(BlurOptimizedEffect)
        };

        static readonly Type[] kOtherEffects = {
            typeof(AntialiasingEffect), typeof(BloomEffect), typeof(BloomAndFlaresEffect), typeof(BloomOptimizedEffect),
            typeof(ColorCorrectionCurvesEffect), typeof(ColorCorrectionLookupEffect), typeof(ColorCorrectionRampEffect),
            typeof(ContrastEnhanceEffect), typeof(ContrastStretchEffect), typeof(CreaseShadingEffect), typeof(EdgeDetectionEffect),
            typeof(VignetteAberrationEffect), typeof(TiltShiftEffect), typeof(NoiseAndGrainEffect), typeof(NoiseAndScratchesEffect)
        };

        static readonly Type[] kPostEffects = { typeof(ScreenOverlayEffect), typeof(FisheyeEffect), typeof(BlurOptimizedEffect) };

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                RenderTexture source = Fixture.Gradient(32, 32);
                RenderTexture destination = Fixture.Target(32, 32);

                // A missing shader: the frame is one plain copy, never a blit
                // through a null material, and nothing is left in the pool.
                foreach (Type type in kEffects)
                {
                    GameObject host = Fixture.CameraObject("missing " + type.Name);
                    Component effect = Make(host, type, false);
                    Fixture.Call(effect, "Start");
                    t.Same(Fixture.Frame(effect, source, destination), "copy src -> dst\n", type.Name + " without its shader");
                    t.Same(((Behaviour)effect).enabled, false, type.Name + " without its shader is disabled");
                    Object.DestroyImmediate(host);
                }

                // The same for every other effect, each with all its shaders missing.
                foreach (Type type in kOtherEffects)
                {
                    GameObject host = Fixture.CameraObject("no shaders " + type.Name);
                    Component effect = host.AddComponent(type);
                    Fixture.SetShaders(effect, null);
                    Fixture.Call(effect, "Start");
                    t.Same(Fixture.Frame(effect, source, destination), "copy src -> dst\n", type.Name + " without its shaders");
                    t.Same(BlitRecorder.LiveTemporaries(), 0, type.Name + " without its shaders takes no temporary");
                    Object.DestroyImmediate(host);
                }

                // A device without image effects: PrepareResources fails and
                // the frame is one plain copy.
                EffectDevice.supportsImageEffects = () => false;
                foreach (Type type in kPostEffects)
                {
                    GameObject host = Fixture.CameraObject("no effects " + type.Name);
                    Component effect = Make(host, type, true);
                    t.Same(Fixture.Frame(effect, source, destination), "copy src -> dst\n", type.Name + " on a device without effects");
                    Object.DestroyImmediate(host);
                }
                EffectDevice.Reset();

                // Every effect at its defaults gives back every temporary and
                // never blits without a material.
                foreach (Type type in kEffects)
                {
                    GameObject host = Fixture.CameraObject("balanced " + type.Name);
                    Component effect = Make(host, type, true);
                    Fixture.Call(effect, "Start");
                    string lines = Fixture.Frame(effect, source, destination);
                    t.Same(BlitRecorder.LiveTemporaries(), 0, type.Name + " gives back its temporaries: " + lines);
                    t.That(!lines.Contains("no material"), type.Name + " blits with a material: " + lines);
                    t.That(lines.Contains("-> dst"), type.Name + " writes the destination: " + lines);
                    Object.DestroyImmediate(host);
                }

                // A swapped shader gives a new material; the old one lives on.
                {
                    GameObject host = Fixture.CameraObject("swapped");
                    ScreenOverlayEffect overlay = (ScreenOverlayEffect)Make(host, typeof(ScreenOverlayEffect), true);
                    overlay.PrepareResources();
                    Material first = (Material)Fixture.Get(overlay, "overlayBlendMaterial");
                    overlay.PrepareResources();
                    t.That(Fixture.Get(overlay, "overlayBlendMaterial") == (object)first, "the same shader keeps its material");
                    overlay.overlayBlendShader = Fixture.Find("Hidden/Pass Markers");
                    overlay.PrepareResources();
                    Material second = (Material)Fixture.Get(overlay, "overlayBlendMaterial");
                    t.That(second && second != first && second.shader == overlay.overlayBlendShader, "a swapped shader gets a new material");
                    t.That(first, "the old material is not destroyed by the check");
                    Object.DestroyImmediate(host);
                }

                // VerifySupport(true) without depth targets disables without
                // touching the depth mode; with them it adds the depth bit.
                {
                    GameObject host = Fixture.CameraObject("depth");
                    FisheyeEffect effect = (FisheyeEffect)Make(host, typeof(FisheyeEffect), true);
                    Camera camera = host.GetComponent<Camera>();
                    camera.depthTextureMode = DepthTextureMode.None;
                    EffectDevice.supportsFormat = format => format != RenderTextureFormat.Depth;
                    t.Same((bool)Fixture.Call(effect, "VerifySupport", true), false, "no depth targets: the check fails");
                    t.Same(effect.enabled, false, "no depth targets: disabled");
                    t.Same(camera.depthTextureMode, DepthTextureMode.None, "no depth targets: the depth mode is untouched");
                    EffectDevice.Reset();
                    effect.enabled = true;
                    t.Same((bool)Fixture.Call(effect, "VerifySupport", true), true, "depth targets: the check passes");
                    t.Same(camera.depthTextureMode, DepthTextureMode.Depth, "depth targets: the depth bit is added");

                    // Without half-float targets the two-argument check fails
                    // where the one-argument one passes.
                    EffectDevice.supportsFormat = format => format != RenderTextureFormat.ARGBHalf;
                    t.Same((bool)Fixture.Call(effect, "VerifySupport", false), true, "no half floats: the plain check passes");
                    t.Same(effect.enabled, true, "no half floats: the plain check keeps it enabled");
                    t.Same((bool)Fixture.Call(effect, "VerifySupport", false, true), false, "no half floats: the HDR check fails");
                    t.Same(effect.enabled, false, "no half floats: the HDR check disables");
                    t.Same((bool)Fixture.Get(effect, "supported"), false, "no half floats: not supported");
                    EffectDevice.Reset();

                    t.Same((bool)Fixture.Call(effect, "LogLegacyShader", effect.fishEyeShader), false, "LogLegacyShader is false for a supported shader");
                    Object.DestroyImmediate(host);
                }

                // A one-shader effect re-enabled gets a fresh material.
                {
                    GameObject host = Fixture.CameraObject("fresh");
                    GrayscaleEffect effect = (GrayscaleEffect)Make(host, typeof(GrayscaleEffect), true);
                    Material first = (Material)Fixture.Get(effect, "material");
                    t.That(first, "the material is made on first use");
                    effect.enabled = false;
                    t.That(!first, "disabling destroys the material");
                    effect.enabled = true;
                    Material second = (Material)Fixture.Get(effect, "material");
                    t.That(second && second != first, "re-enabled, the effect gets a fresh material");
                    Object.DestroyImmediate(host);
                }
            });
        }
    }
}
