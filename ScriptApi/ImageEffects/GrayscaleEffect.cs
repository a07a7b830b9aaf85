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

        // The ramp of an effect that names none: black to white, so that the
        // image shows its own luminance (the shader's default ramp, white,
        // would turn the whole screen white). Made once, never saved.
        static Texture2D s_LinearRamp;

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (CopiedForMissingShader(source, destination))
                return;
            material.SetTexture(EffectParameters.RampTexture, rampTexture ? rampTexture : LinearRamp());
            material.SetFloat(EffectParameters.RampOffset, rampShift);
            Graphics.Blit(source, destination, material);
        }

        static Texture2D LinearRamp()
        {
            if (s_LinearRamp)
                return s_LinearRamp;
            s_LinearRamp = new Texture2D(256, 1, TextureFormat.RGBA32, false);
            Color[] texels = new Color[256];
            for (int i = 0; i < 256; ++i)
                texels[i] = new Color(i / 255f, i / 255f, i / 255f, 1);
            s_LinearRamp.SetPixels(texels);
            s_LinearRamp.wrapMode = TextureWrapMode.Clamp;
            s_LinearRamp.hideFlags = HideFlags.HideAndDontSave;
            s_LinearRamp.Apply();
            return s_LinearRamp;
        }
    }
}
