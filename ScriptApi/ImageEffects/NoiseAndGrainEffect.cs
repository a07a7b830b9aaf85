using System.Collections.Generic;

namespace KyvexEngine.ImageEffects
{
    // Film grain drawn as a grid of quads 64 source pixels wide (and as tall
    // on screen), each sampling the noise texture from a texel boundary the
    // shared random generator picks anew every frame. The grain is weighed
    // by tone: a base amount and amounts below and above toneSplit. With
    // softness the grain is drawn at (1 - softness) of the size first and
    // composited. The advanced shader serves devices with compute support
    // when advancedGrain is set.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Noise/Noise And Grain (Filmic)")]
    public class NoiseAndGrainEffect : PostEffectBase
    {
        public float intensityScale = 0.25f;
        public float baseIntensity = 0.5f;
        public float shadowIntensity = 1.0f;
        public float highlightIntensity = 1.0f;
        // Kept inside (0, 1) where it divides.
        public float toneSplit = 0.2f;
        public bool advancedGrain = false;
        // 0 to 0.99, clamped every frame.
        public float softness = 0.0f;
        public bool monochrome = false;
        public Vector3 channelIntensities = Vector3.one;
        public Vector3 channelTiling = new Vector3(64, 64, 64);
        public float greyTiling = 64.0f;
        public FilterMode noiseFilterMode = FilterMode.Bilinear;
        public Texture2D grainNoise;
        public Shader grainShader;
        Material grainMaterial;
        public Shader advancedGrainShader;
        Material advancedGrainMaterial;

        const float kQuadSize = 64.0f;
        const float kMaxSoftness = 0.99f;
        internal const float kToneSplitMargin = 0.0001f;

        public override bool PrepareResources()
        {
            VerifySupport();
            grainMaterial = PrepareMaterial(grainShader, grainMaterial);
            if (advancedGrain && computeSupported)
                advancedGrainMaterial = PrepareMaterial(advancedGrainShader, advancedGrainMaterial);
            if (!supported)
                WarnDisabled();
            return supported;
        }

        // (split, 1 / (1 - split), -1 / split, 0) with the split inside the
        // open range (0, 1), so that neither term is infinite.
        internal static Vector4 ToneSplitVector(float split)
        {
            float s = Mathf.Clamp(split, kToneSplitMargin, 1.0f - kToneSplitMargin);
            return new Vector4(s, 1.0f / (1.0f - s), -1.0f / s, 0.0f);
        }

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (!PrepareResources() || !grainNoise)
            {
                Graphics.Blit(source, destination);
                if (!grainNoise)
                    Debug.LogWarning("Noise & Grain effect failing as noise texture is not assigned. please assign.", transform);
                return;
            }
            softness = Mathf.Clamp(softness, 0.0f, kMaxSoftness);
            Vector4 toneSplitVector = ToneSplitVector(toneSplit);
            Vector4 amounts = new Vector4(baseIntensity, shadowIntensity, highlightIntensity, 0) * intensityScale;
            Vector4 perChannel = monochrome ? new Vector4(1, 1, 1, 0) : new Vector4(channelIntensities.x, channelIntensities.y, channelIntensities.z, 0);
            bool soft = softness > Mathf.Epsilon;
            // At least one pixel: a small source at high softness would truncate to none.
            int reducedWidth = Mathf.Max(1, (int)(source.width * (1.0f - softness)));
            int reducedHeight = Mathf.Max(1, (int)(source.height * (1.0f - softness)));
            bool advanced = advancedGrain && computeSupported;
            Material material = advanced ? advancedGrainMaterial : grainMaterial;
            if (advanced)
            {
                material.SetFloat(EffectParameters.FrameCount, Time.frameCount);
            }
            else
            {
                grainNoise.wrapMode = TextureWrapMode.Repeat;
                grainNoise.filterMode = noiseFilterMode;
            }
            material.SetTexture(EffectParameters.NoiseTexture, grainNoise);
            material.SetVector(EffectParameters.ChannelNoise, perChannel);
            if (!advanced)
                material.SetVector(EffectParameters.ChannelTiling, monochrome ? new Vector4(greyTiling, greyTiling, greyTiling, 0)
                                                                              : new Vector4(channelTiling.x, channelTiling.y, channelTiling.z, 0));
            material.SetVector(EffectParameters.ToneSplit, toneSplitVector);
            material.SetVector(EffectParameters.NoiseAmount, amounts);
            int straightPass = advanced && monochrome ? 1 : 0;
            int reducedPass = advanced ? (monochrome ? 3 : 2) : 2;
            int compositePass = advanced ? 4 : 1;
            if (soft)
            {
                RenderTexture reduced = RenderTexture.GetTemporary(reducedWidth, reducedHeight, 0);
                DrawGrainQuads(source, reduced, material, grainNoise, reducedPass);
                material.SetTexture(EffectParameters.NoiseTexture, reduced);
                Graphics.Blit(source, destination, material, compositePass);
                RenderTexture.ReleaseTemporary(reduced);
            }
            else
            {
                DrawGrainQuads(source, destination, material, grainNoise, straightPass);
            }
        }

        // One grain quad: its noise window's corner (u, v), one texel wide
        // (tile), and its place (x, y) with its size on screen.
        internal struct GrainQuad
        {
            public float u, v, tile, x, y, width, height;
        }

        // The grid of quads over a source, in drawing order (column by
        // column), with the two random draws of each quad.
        internal static List<GrainQuad> GrainQuads(float sourceWidth, float sourceHeight, float noiseWidth)
        {
            var quads = new List<GrainQuad>();
            float n = noiseWidth;
            float sub = sourceWidth / kQuadSize;
            float stepX = 1.0f / sub;
            float stepY = stepX * (sourceWidth / sourceHeight);
            float tileUV = (n / noiseWidth) * (1.0f / n);
            for (float x = 0.0f; x < 1.0f; x += stepX)
                for (float y = 0.0f; y < 1.0f; y += stepY)
                {
                    float u = Mathf.Floor(Random.Range(0.0f, 1.0f) * n) / n;
                    float v = Mathf.Floor(Random.Range(0.0f, 1.0f) * n) / n;
                    quads.Add(new GrainQuad { u = u, v = v, tile = tileUV, x = x, y = y, width = stepX, height = stepY });
                }
            return quads;
        }

        public static void DrawGrainQuads(RenderTexture source, RenderTexture destination, Material material, Texture2D noise, int pass)
        {
            RenderTexture.active = destination;
            List<GrainQuad> quads = GrainQuads(source.width, source.height, noise.width);
            material.SetTexture(EffectParameters.MainTexture, source);
            GL.PushMatrix();
            GL.LoadOrtho();
            material.SetPass(pass);
            GL.Begin(GL.QUADS);
            const float z = 0.1f;
            foreach (GrainQuad q in quads)
            {
                GL.MultiTexCoord2(0, q.u, q.v);
                GL.MultiTexCoord2(1, 0.0f, 0.0f);
                GL.Vertex3(q.x, q.y, z);
                GL.MultiTexCoord2(0, q.u + q.tile, q.v);
                GL.MultiTexCoord2(1, 1.0f, 0.0f);
                GL.Vertex3(q.x + q.width, q.y, z);
                GL.MultiTexCoord2(0, q.u + q.tile, q.v + q.tile);
                GL.MultiTexCoord2(1, 1.0f, 1.0f);
                GL.Vertex3(q.x + q.width, q.y + q.height, z);
                GL.MultiTexCoord2(0, q.u, q.v + q.tile);
                GL.MultiTexCoord2(1, 0.0f, 1.0f);
                GL.Vertex3(q.x, q.y + q.height, z);
            }
            GL.End();
            GL.PopMatrix();
        }
    }
}
