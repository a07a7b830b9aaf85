namespace KyvexEngine.ImageEffects
{
    // The fast bloom: one material thresholds and downsamples (to a quarter,
    // or a half with highResolution), blurs in pairs of passes, and adds the
    // result over the image. Passes: 0 composite, 1 threshold and downsample,
    // 2 and 3 the standard blur pair, 4 and 5 the alternative pair.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Bloom and Glow/Bloom (Optimized)")]
    public class BloomOptimizedEffect : PostEffectBase
    {
        [FieldRange(0.0f, 1.5f)] public float threshold = 0.25f;
        [FieldRange(0.0f, 2.5f)] public float intensity = 0.75f;
        [FieldRange(0.25f, 5.5f)] public float blurStep = 1.0f;
        public int highResolution = 0;
        [FieldRange(1, 4)] public int blurRepeats = 1;
        public int blurVariant = 0;
        public Shader fastBloomShader;
        Material fastBloomMaterial;

        public override bool PrepareResources()
        {
            VerifySupport(false);
            fastBloomMaterial = PrepareMaterial(fastBloomShader, fastBloomMaterial);
            if (!supported)
                WarnDisabled();
            return supported;
        }

        protected virtual void OnDisable()
        {
            if (fastBloomMaterial)
                DestroyImmediate(fastBloomMaterial);
        }

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (!PrepareResources())
            {
                Graphics.Blit(source, destination);
                return;
            }
            float widthMod = highResolution != 0 ? 1.0f : 0.5f;
            int divider = highResolution != 0 ? 2 : 4;
            fastBloomMaterial.SetVector(EffectParameters.OptimizedParameters, new Vector4(blurStep * widthMod, 0, threshold, intensity));
            source.filterMode = FilterMode.Bilinear;
            int width = source.width / divider, height = source.height / divider;
            RenderTexture rt = BilinearTemporary(width, height, source.format);
            Graphics.Blit(source, rt, fastBloomMaterial, 1);
            int offset = blurVariant != 0 ? 2 : 0;
            for (int i = 0; i < blurRepeats; ++i)
            {
                fastBloomMaterial.SetVector(EffectParameters.OptimizedParameters, new Vector4(blurStep * widthMod + i, 0, threshold, intensity));
                RenderTexture rt2 = BilinearTemporary(width, height, source.format);
                Graphics.Blit(rt, rt2, fastBloomMaterial, 2 + offset);
                RenderTexture.ReleaseTemporary(rt);
                rt = BilinearTemporary(width, height, source.format);
                Graphics.Blit(rt2, rt, fastBloomMaterial, 3 + offset);
                RenderTexture.ReleaseTemporary(rt2);
            }
            fastBloomMaterial.SetTexture(EffectParameters.BloomTexture, rt);
            Graphics.Blit(source, destination, fastBloomMaterial, 0);
            RenderTexture.ReleaseTemporary(rt);
        }
    }
}
