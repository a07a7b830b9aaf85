using System;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // The seven antialiasing modes: routing, the anisotropic level, the
    // one temporary of mode 6, copies for modes without a shader, and the
    // softened diagonal edge in pixels.
    public static class AntialiasingCases
    {
        static readonly string[,] kShaders = {
            { "fxaaPreset3Shader", "Hidden/Antialiasing Fast Preset 3" }, { "dlaaShader", "Hidden/Antialiasing Directional" },
            { "nfaaShader", "Hidden/Antialiasing Normal Filter" }, { "fxaaIIShader", "Hidden/Antialiasing Fast II" },
            { "fxaaIIIConsoleShader", "Hidden/Antialiasing Fast III Console" }, { "ssaaShader", "Hidden/Antialiasing Supersample" },
            { "fxaaPreset2Shader", "Hidden/Antialiasing Fast Preset 2" }
        };

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                RenderTexture diagonal = Fixture.Picture(64, 64, (x, y) => x > y ? new Color(0, 0, 0, 1) : new Color(1, 1, 1, 1));
                RenderTexture destination = Fixture.Target(64, 64);
                Color32[] original = Fixture.Read(diagonal);

                AntialiasingEffect effect = Fixture.CameraObject("antialiasing").AddComponent<AntialiasingEffect>();
                Fixture.SetShaders(effect, kShaders);
                string[] expected = {
                    "blit src -> dst all\n", "blit src -> dst all\n", "blit src -> dst all\n", "blit src -> dst all\n",
                    "blit src -> dst pass 0\n", "blit src -> dst all\n",
                    "get t1 64x64 depth 0 format 7\nblit src -> t1 pass 0\nblit t1 -> dst pass 1\nrelease t1\n"
                };
                for (int mode = 0; mode <= 6; ++mode)
                {
                    effect.aaMode = mode;
                    t.Same(Fixture.Frame(effect, diagonal, destination), expected[mode], "mode " + mode + "'s blits");
                    Color32[] smoothed = Fixture.Read(destination);
                    bool flatKept = smoothed[10 + 50 * 64].r == 255 && smoothed[50 + 10 * 64].r == 0;
                    bool edgeSoftened = false;
                    for (int x = 28; x <= 36; ++x)
                        edgeSoftened |= smoothed[x + 32 * 64].r > 10 && smoothed[x + 32 * 64].r < 245;
                    t.That(flatKept && edgeSoftened, "mode " + mode + " softens the diagonal and keeps flat regions exact");
                }
                effect.aaMode = 4;
                effect.secondPass = true;
                t.Same(Fixture.Frame(effect, diagonal, destination), "blit src -> dst pass 1\n", "mode 4's second pass");
                effect.aaMode = 6;
                effect.sharpVariant = true;
                t.That(Fixture.Frame(effect, diagonal, destination).Contains("blit t1 -> dst pass 2\n"), "mode 6's sharp variant");

                foreach (int mode in new[] { 7, -1 })
                {
                    effect.aaMode = mode;
                    t.Same(Fixture.Frame(effect, diagonal, destination), "copy src -> dst\n", "mode " + mode + " copies");
                    t.Same(Fixture.MaxDifference(Fixture.Read(destination), original), 0, "mode " + mode + " leaves the image unchanged");
                }

                // Mode 2 leaves the anisotropic level at 0.
                effect.aaMode = 2;
                diagonal.anisoLevel = 7;
                Fixture.Frame(effect, diagonal, destination);
                t.Same(diagonal.anisoLevel, 0, "mode 2 leaves the anisotropic level at 0");

                // Mode 1 without its shader copies and the effect stays enabled.
                effect.aaMode = 1;
                effect.fxaaPreset2Shader = null;
                t.Same(Fixture.Frame(effect, diagonal, destination), "copy src -> dst\n", "mode 1 without its shader copies");
                t.Same(effect.enabled, true, "and the effect stays enabled");

                // Without the mode-5 shader the effect is unsupported: a copy, disabled.
                effect.fxaaPreset3Shader = null;
                t.Same(Fixture.Frame(effect, diagonal, destination), "copy src -> dst\n", "no mode-5 shader: a copy");
                t.Same(effect.enabled, false, "no mode-5 shader: disabled");
                Object.DestroyImmediate(effect.gameObject);
            });
        }
    }
}
