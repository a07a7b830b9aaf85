using System;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // Screen-space ambient obscurance: the sequences with and without the
    // reduced estimate and the blur rounds, and the projection info.
    public static class ObscuranceCases
    {
        static AmbientObscuranceEffect Make(string name)
        {
            AmbientObscuranceEffect effect = Fixture.CameraObject(name).AddComponent<AmbientObscuranceEffect>();
            effect.obscuranceShader = Fixture.Find("Hidden/Screen Space Ambient Obscurance");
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
                    Fixture.ExpectCopiesWithoutShadersOrDepth<AmbientObscuranceEffect>(t, Make, gradient, destination);
                    var ranges = new[] {
                        Tuple.Create("intensity", "0..3"), Tuple.Create("radius", "0.1..3"), Tuple.Create("blurRounds", "0..3"),
                        Tuple.Create("blurDepthDistance", "0..5"), Tuple.Create("sizeShift", "0..1"),
                    };
                    foreach (var row in ranges)
                        t.Same(Fixture.EditorRange(typeof(AmbientObscuranceEffect), row.Item1), row.Item2, row.Item1 + "'s editor range");
                    {
                        AmbientObscuranceEffect effect = Make("sequences");
                        string g = " depth 0 format " + (int)RenderTextureFormat.Default + "\n";
                        t.Same(Fixture.Frame(effect, gradient, destination),
                               "get t1 16x16" + g + "blit src -> t1 pass 0\nget t2 16x16" + g + "blit t1 -> t2 pass 1\nrelease t1\n" +
                               "get t3 16x16" + g + "blit t2 -> t3 pass 1\nrelease t2\nblit src -> dst pass 2\nrelease t3\n",
                               "sizeShift 0: the estimate at the source size, no upsampling, one blur round");
                        t.That((effect.GetComponent<Camera>().depthTextureMode & DepthTextureMode.Depth) != 0, "it asks for the depth texture");
                        effect.sizeShift = 1;
                        effect.blurRounds = 0;
                        t.Same(Fixture.Frame(effect, gradient, destination),
                               "get t1 8x8" + g + "blit src -> t1 pass 0\nget t2 16x16" + g + "blit t1 -> t2 pass 4\nrelease t1\n" +
                               "blit src -> dst pass 2\nrelease t2\n",
                               "sizeShift 1 upsamples; blurRounds 0 composites the unblurred target");
                        effect.sizeShift = 0;
                        t.Same(Fixture.Frame(effect, gradient, destination), "get t1 16x16" + g + "blit src -> t1 pass 0\nblit src -> dst pass 2\nrelease t1\n",
                               "neither: the estimate and the composite");

                        Material material = (Material)Fixture.Get(effect, "obscuranceMaterial");
                        Matrix4x4 p = effect.GetComponent<Camera>().projectionMatrix;
                        t.That(Screen.width != 16 || Screen.height != 16, "the screen is not the source's size: " + Screen.width + "x" + Screen.height);
                        t.Same(material.GetVector("_ProjInfo"), AmbientObscuranceEffect.ProjectionInfo(p, Screen.width, Screen.height),
                               "a source smaller than the screen still uses the screen size");
                        Vector4 info = AmbientObscuranceEffect.ProjectionInfo(Matrix4x4.identity, 100, 50);
                        t.Same(info, new Vector4(-0.02f, -0.04f, 1, 1), "the projection info's formula on the identity");
                        t.Same(material.GetFloat("_Radius2"), 0.2f * 0.2f, "the squared radius");
                        t.Same(BlitRecorder.LiveTemporaries(), 0, "every temporary goes back");
                        Object.DestroyImmediate(effect.gameObject);
                    }
                }
                finally { EffectDevice.Reset(); }
            });
        }
    }
}
