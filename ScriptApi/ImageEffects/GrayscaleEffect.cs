namespace KyvexEngine.ImageEffects
{
    // Maps the image's luminance through a ramp texture (grey when none),
    // the ramp read from `rampShift` on.
    [EditModeScript]
    [ComponentMenu("Image Effects/Color Adjustments/Grayscale")]
    public class GrayscaleEffect : ShaderEffectBase
    {
        public Texture rampTexture;
        public float rampShift = 0;

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (CopiedForMissingShader(source, destination))
                return;
            material.SetTexture(EffectParameters.RampTexture, rampTexture);
            material.SetFloat(EffectParameters.RampOffset, rampShift);
            Graphics.Blit(source, destination, material);
        }
    }
}
