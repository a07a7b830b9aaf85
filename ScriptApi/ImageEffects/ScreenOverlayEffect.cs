namespace KyvexEngine.ImageEffects
{
    // Blends a texture over the whole image; `blendMode` is the number of
    // the shader pass that blends (0 additive, 1 screen, 2 multiply,
    // 3 overlay, 4 alpha blend).
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Other/Screen Overlay")]
    public class ScreenOverlayEffect : PostEffectBase
    {
        public int blendMode = 3;
        public float intensity = 1.0f;
        public Texture2D overlayTexture;
        public Shader overlayBlendShader;
        Material overlayBlendMaterial;

        public override bool PrepareResources()
        {
            VerifySupport();
            overlayBlendMaterial = PrepareMaterial(overlayBlendShader, overlayBlendMaterial);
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
            overlayBlendMaterial.SetVector(EffectParameters.TextureTransform, new Vector4(1, 0, 0, 1));
            overlayBlendMaterial.SetFloat(EffectParameters.Intensity, intensity);
            overlayBlendMaterial.SetTexture(EffectParameters.OverlayTexture, overlayTexture);
            Graphics.Blit(source, destination, overlayBlendMaterial, blendMode);
        }
    }
}
