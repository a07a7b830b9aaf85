using System;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // Global fog: the parameters it hands the shader, the corner rays and
    // their rows, and a near and a far plane fogged by the scene's law.
    public static class GlobalFogCases
    {
        static GlobalFogEffect Make(string name)
        {
            GlobalFogEffect effect = Fixture.CameraObject(name).AddComponent<GlobalFogEffect>();
            effect.globalFogShader = Fixture.Find("Hidden/Global Fog");
            return effect;
        }

        static Vector4 Parameter(GlobalFogEffect effect, string name)
        {
            return ((Material)Fixture.Get(effect, "globalFogMaterial")).GetVector(name);
        }

        static void PlayFog(FogMode mode, float density, float start, float end)
        {
            SceneFog.current = () => new SceneFog { mode = mode, density = density, start = start, end = end };
        }

        // The tooltips and the range that authoring tools show with the fields.
        static void PresentationAttributes(CaseTable t)
        {
            var tooltips = new[] {
                Tuple.Create("applyDistanceFog", "Apply distance-based fog?"),
                Tuple.Create("radialDistance", "Distance fog is based on radial distance from camera when checked"),
                Tuple.Create("applyHeightFog", "Apply height-based fog?"),
                Tuple.Create("fogHeight", "Fog top Y coordinate"),
                Tuple.Create("fogStartOffset", "Push fog away from the camera by this amount"),
            };
            foreach (var row in tooltips)
            {
                var tooltip = (FieldTooltipAttribute)Attribute.GetCustomAttribute(typeof(GlobalFogEffect).GetField(row.Item1), typeof(FieldTooltipAttribute));
                t.Same(tooltip != null ? tooltip.tooltip : null, row.Item2, row.Item1 + " tooltip");
            }
            var range = (FieldRangeAttribute)Attribute.GetCustomAttribute(typeof(GlobalFogEffect).GetField("heightFogDensity"), typeof(FieldRangeAttribute));
            t.That(range != null && range.min == 0.001f && range.max == 10.0f, "heightFogDensity ranges over 0.001 to 10");
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                RenderTexture gradient = Fixture.Gradient(16, 16);
                RenderTexture destination = Fixture.Target(16, 16);
                try
                {
                    Fixture.ExpectCopiesWithoutShadersOrDepth<GlobalFogEffect>(t, Make, gradient, destination);
                    PresentationAttributes(t);

                    {
                        GlobalFogEffect effect = Make("parameters");
                        effect.applyDistanceFog = false;
                        effect.applyHeightFog = false;
                        t.Same(Fixture.Frame(effect, gradient, destination), "copy src -> dst\n", "both fogs off: a copy");
                        t.Same(Parameter(effect, "_HeightParams"), Vector4.zero, "both fogs off leave the material untouched");

                        PlayFog(FogMode.Linear, 0.5f, 3, 3);
                        effect.applyHeightFog = true;
                        effect.fogStartOffset = -5;
                        effect.fogHeight = 1.0f;
                        effect.transform.position = new Vector3(0, 1, 0);
                        t.Same(Fixture.Frame(effect, gradient, destination), "", "the fog draws its own quad, no blit");
                        t.Same(Parameter(effect, "_DistanceParams").x, 0.0f, "a negative start offset passes 0");
                        t.Same(Parameter(effect, "_HeightParams"), new Vector4(1, 0, 1, 1), "a camera at the fog height: k = 1");
                        t.Same(Parameter(effect, "_SceneFogParams"), new Vector4(0.5f * 1.2011224f, 0.5f * 1.442695f, 0, 0), "linear fog with start = end: zero linear terms");
                        t.Same(Parameter(effect, "_SceneFogMode"), new Vector4(1, 0, 0, 0), "the fog mode, not radial");
                        effect.transform.position = new Vector3(0, 3, 0);
                        effect.fogStartOffset = 2;
                        effect.radialDistance = true;
                        PlayFog(FogMode.Linear, 0.5f, 10, 30);
                        Fixture.Frame(effect, gradient, destination);
                        t.Same(Parameter(effect, "_HeightParams"), new Vector4(1, 2, 0, 1), "a camera above the fog: k = 0");
                        t.Same(Parameter(effect, "_DistanceParams").x, -2.0f, "the start offset pushes the fog away");
                        t.Same(Parameter(effect, "_SceneFogParams"), new Vector4(0.5f * 1.2011224f, 0.5f * 1.442695f, -0.05f, 1.5f), "linear terms -1/(e-s) and e/(e-s)");
                        t.Same(Parameter(effect, "_SceneFogMode"), new Vector4(1, 1, 0, 0), "radial distance");

                        // The corner rays: rows 0..3 top-left, top-right, bottom-right, bottom-left.
                        Camera camera = effect.GetComponent<Camera>();
                        effect.transform.position = Vector3.zero;
                        camera.nearClipPlane = 1;
                        camera.farClipPlane = 20;
                        Matrix4x4 corners = GlobalFogEffect.FrustumCorners(camera);
                        float[,] signs = { { -1, 1 }, { 1, 1 }, { 1, -1 }, { -1, -1 } };
                        for (int row = 0; row < 4; ++row)
                        {
                            Vector4 ray = corners.GetRow(row);
                            t.That(Math.Sign(ray.x) == (int)signs[row, 0] && Math.Sign(ray.y) == (int)signs[row, 1] && ray.z > 0 && ray.w == 0,
                                   "row " + row + " points to its corner: " + ray);
                            t.That(Mathf.Abs(ray.z - 20) < 1e-3f, "row " + row + " reaches the far plane: " + ray);
                        }
                        Object.DestroyImmediate(effect.gameObject);
                    }

                    // Pixels: black planes at view depths 5 (left) and 15 (right)
                    // under white fog; the visible share follows the scene's fog law.
                    if (SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.ARGBHalf))
                    {
                        const float near = 1, far = 20;
                        Func<float, float> raw = z => (far / z - far / near) / (1 - far / near);
                        RenderTexture depth = new RenderTexture(16, 16, 0, RenderTextureFormat.ARGBHalf);
                        depth.filterMode = FilterMode.Point;
                        Material planes = new Material(Fixture.Find("Hidden/Depth Planes"));
                        planes.SetVector("_Depths", new Vector4(raw(5), raw(15), 0, 0));
                        Graphics.Blit(gradient, depth, planes, 0);
                        RenderTexture black = Fixture.Picture(16, 16, (x, y) => new Color(0, 0, 0, 1));
                        RenderTexture white = Fixture.Picture(16, 16, (x, y) => new Color(1, 1, 1, 1));

                        GlobalFogEffect effect = Make("pixels");
                        Camera camera = effect.GetComponent<Camera>();
                        camera.nearClipPlane = near;
                        camera.farClipPlane = far;
                        effect.applyHeightFog = false;
                        foreach (object[] c in new[] {
                            new object[] { FogMode.Linear, 0.0f, (Func<float, float>)(z => (20 - z) / 20) },
                            new object[] { FogMode.Exponential, 0.1f, (Func<float, float>)(z => (float)Math.Exp(-0.1f * z)) },
                            new object[] { FogMode.ExponentialSquared, 0.1f, (Func<float, float>)(z => (float)Math.Exp(-(0.1f * z) * (0.1f * z))) } })
                        {
                            PlayFog((FogMode)c[0], (float)c[1], 0, 20);
                            Fixture.Frame(effect, black, destination);
                            Material material = (Material)Fixture.Get(effect, "globalFogMaterial");
                            material.SetTexture("_CameraDepthTexture", depth);
                            // The fog colour is the scene's: the visible share is what
                            // a white and a black image keep apart.
                            Fixture.Frame(effect, black, destination);
                            Color32[] onBlack = Fixture.Read(destination);
                            Fixture.Frame(effect, white, destination);
                            Color32[] onWhite = Fixture.Read(destination);
                            Func<float, float> law = (Func<float, float>)c[2];
                            int[] at = { 8 * 16 + 3, 8 * 16 + 12 };
                            float[] z = { 5, 15 };
                            for (int i = 0; i < 2; ++i)
                            {
                                int expected = (int)Mathf.Round(law(z[i]) * 255), visible = onWhite[at[i]].r - onBlack[at[i]].r;
                                t.That(Math.Abs(visible - expected) <= 2, c[0] + ": the plane at " + z[i] + " keeps " + visible + " of 255 for " + expected +
                                       " (" + Fixture.Text(onWhite[at[i]]) + " / " + Fixture.Text(onBlack[at[i]]) + ")");
                            }
                        }
                        Object.DestroyImmediate(effect.gameObject);
                    }
                }
                finally
                {
                    EffectDevice.Reset();
                    SceneFog.current = SceneFog.Scene;
                }
            });
        }
    }
}
