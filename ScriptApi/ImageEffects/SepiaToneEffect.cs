namespace KyvexEngine.ImageEffects
{
    // Tints the image in sepia.
    [EditModeScript]
    [ComponentMenu("Image Effects/Color Adjustments/Sepia Tone")]
    public class SepiaToneEffect : ShaderEffectBase
    {
        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (CopiedForMissingShader(source, destination))
                return;
            Graphics.Blit(source, destination, material);
        }
    }
}
