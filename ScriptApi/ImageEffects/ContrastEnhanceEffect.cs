namespace KyvexEngine.ImageEffects
{
    // Sharpens local contrast (an unsharp mask): a quarter-size copy is
    // blurred with a separable blur and the composite pushes each pixel away
    // from its blurred surroundings by `intensity`, past `threshold`.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Color Adjustments/Contrast Enhance (Unsharp Mask)")]
    public class ContrastEnhanceEffect : PostEffectBase
    {
        public float intensity = 0.5f;
        public float threshold = 0.0f;
        Material separableBlurMaterial;
        Material contrastCompositeMaterial;
        public float spreadAmount = 1.0f;
        public Shader separableBlurShader;
        public Shader contrastCompositeShader;

        public override bool PrepareResources()
        {
            VerifySupport(false);
            contrastCompositeMaterial = PrepareMaterial(contrastCompositeShader, contrastCompositeMaterial);
            separableBlurMaterial = PrepareMaterial(separableBlurShader, separableBlurMaterial);
            if (!supported)
                WarnDisabled();
            return supported;
        }

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (!PrepareResources())
            {
                Graphics.Blit(source, destination);
                return;
            }
            int width = source.width, height = source.height;
            RenderTexture half = RenderTexture.GetTemporary(width / 2, height / 2, 0);
            Graphics.Blit(source, half);
            RenderTexture quarter1 = RenderTexture.GetTemporary(width / 4, height / 4, 0);
            Graphics.Blit(half, quarter1);
            RenderTexture.ReleaseTemporary(half);

            separableBlurMaterial.SetVector(EffectParameters.SeparableOffsets, new Vector4(0, spreadAmount / quarter1.height, 0, 0));
            RenderTexture quarter2 = RenderTexture.GetTemporary(width / 4, height / 4, 0);
            Graphics.Blit(quarter1, quarter2, separableBlurMaterial);
            RenderTexture.ReleaseTemporary(quarter1);

            separableBlurMaterial.SetVector(EffectParameters.SeparableOffsets, new Vector4(spreadAmount / (width / 4), 0, 0, 0));
            RenderTexture quarter3 = RenderTexture.GetTemporary(width / 4, height / 4, 0);
            Graphics.Blit(quarter2, quarter3, separableBlurMaterial);
            RenderTexture.ReleaseTemporary(quarter2);

            contrastCompositeMaterial.SetTexture(EffectParameters.BlurredTexture, quarter3);
            contrastCompositeMaterial.SetFloat(EffectParameters.Strength, intensity);
            contrastCompositeMaterial.SetFloat(EffectParameters.Threshold, threshold);
            Graphics.Blit(source, destination, contrastCompositeMaterial);
            RenderTexture.ReleaseTemporary(quarter3);
        }
    }
}
