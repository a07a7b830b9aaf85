namespace KyvexEngine.ImageEffects
{
    // Blurs the image at 1 / 2^downscaleShift of its size with pairs of
    // separable passes whose offset grows each repeat. Passes: 0 downsample,
    // 1 and 2 the standard pair, 3 and 4 the alternative pair.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Blur/Blur (Optimized)")]
    public class BlurOptimizedEffect : PostEffectBase
    {
        [FieldRange(0, 2)] public int downscaleShift = 1;
        [FieldRange(0.0f, 10.0f)] public float blurStep = 3.0f;
        [FieldRange(1, 4)] public int blurRepeats = 2;
        // 0 the standard passes, any other value the alternative pair.
        public int blurVariant = 0;
        public Shader blurShader;
        Material blurMaterial;

        public override bool PrepareResources()
        {
            VerifySupport(false);
            blurMaterial = PrepareMaterial(blurShader, blurMaterial);
            if (!supported)
                WarnDisabled();
            return supported;
        }

        protected virtual void OnDisable()
        {
            if (blurMaterial)
                DestroyImmediate(blurMaterial);
        }

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (!PrepareResources())
            {
                Graphics.Blit(source, destination);
                return;
            }
            int shift = downscaleShift & 31;
            float widthMod = 1.0f / (float)(1L << shift);
            blurMaterial.SetVector(EffectParameters.OptimizedParameters, new Vector4(blurStep * widthMod, -blurStep * widthMod, 0, 0));
            source.filterMode = FilterMode.Bilinear;
            int width = source.width >> shift;
            int height = source.height >> shift;
            RenderTexture rt = BilinearTemporary(width, height, source.format);
            Graphics.Blit(source, rt, blurMaterial, 0);
            int offset = blurVariant != 0 ? 2 : 0;
            for (int i = 0; i < blurRepeats; ++i)
            {
                float step = blurStep * widthMod + i;
                blurMaterial.SetVector(EffectParameters.OptimizedParameters, new Vector4(step, -step, 0, 0));
                RenderTexture rt2 = BilinearTemporary(width, height, source.format);
                Graphics.Blit(rt, rt2, blurMaterial, 1 + offset);
                RenderTexture.ReleaseTemporary(rt);
                rt = BilinearTemporary(width, height, source.format);
                Graphics.Blit(rt2, rt, blurMaterial, 2 + offset);
                RenderTexture.ReleaseTemporary(rt2);
            }
            Graphics.Blit(rt, destination);
            RenderTexture.ReleaseTemporary(rt);
        }
    }
}
