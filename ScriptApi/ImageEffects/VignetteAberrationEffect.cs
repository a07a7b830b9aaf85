namespace KyvexEngine.ImageEffects
{
    // Darkens and blurs the corners (vignette) and splits colours towards the
    // edges (chromatic aberration). Up to three stages: a half-size blurred
    // copy (when cornerBlur is not 0), the vignette pass (when intensity or
    // cornerBlur is not 0), and always one aberration pass into destination.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Camera/Vignette and Chromatic Aberration")]
    public class VignetteAberrationEffect : PostEffectBase
    {
        // 1: aberration pass 2; any other value: pass 1.
        public int aberrationMode = 0;
        public float intensity = 0.375f;
        public float fringeStrength = 0.2f;
        public float fringeSecondary = 0.5f;
        public float cornerBlur = 0.0f;
        // Step of the blurred copy's separable blur, in 1/512 of the image.
        public float blurSpread = 0.75f;
        // Reaches the shader as 1 / max(epsilon, value).
        public float aberrationDivisor = 0.25f;
        public float fringeSampleDistance = 2.5f;
        public Shader cornerShader;
        public Shader cornerBlurShader;
        public Shader aberrationShader;
        Material cornerMaterial;
        Material cornerBlurMaterial;
        Material aberrationMaterial;

        const float kUnit = 1.0f / 512.0f;

        public override bool PrepareResources()
        {
            VerifySupport();
            cornerMaterial = PrepareMaterial(cornerShader, cornerMaterial);
            cornerBlurMaterial = PrepareMaterial(cornerBlurShader, cornerBlurMaterial);
            aberrationMaterial = PrepareMaterial(aberrationShader, aberrationMaterial);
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
            float aspect = (float)width / (float)height;
            bool prepass = cornerBlur != 0.0f || intensity != 0.0f;
            RenderTexture color = null, blurred = null;
            if (prepass)
            {
                color = RenderTexture.GetTemporary(width, height, 0, source.format);
                if (cornerBlur != 0.0f)
                {
                    blurred = RenderTexture.GetTemporary(width / 2, height / 2, 0, source.format);
                    Graphics.Blit(source, blurred, aberrationMaterial, 0);
                    for (int round = 0; round < 2; ++round)
                    {
                        cornerBlurMaterial.SetVector(EffectParameters.SeparableOffsets, new Vector4(0, blurSpread * kUnit, 0, 0));
                        RenderTexture other = RenderTexture.GetTemporary(width / 2, height / 2, 0, source.format);
                        Graphics.Blit(blurred, other, cornerBlurMaterial);
                        RenderTexture.ReleaseTemporary(blurred);
                        cornerBlurMaterial.SetVector(EffectParameters.SeparableOffsets, new Vector4(blurSpread * kUnit / aspect, 0, 0, 0));
                        blurred = RenderTexture.GetTemporary(width / 2, height / 2, 0, source.format);
                        Graphics.Blit(other, blurred, cornerBlurMaterial);
                        RenderTexture.ReleaseTemporary(other);
                    }
                }
                cornerMaterial.SetFloat(EffectParameters.Intensity, intensity);
                cornerMaterial.SetFloat(EffectParameters.Blur, cornerBlur);
                cornerMaterial.SetTexture(EffectParameters.BlurredCopy, blurred);
                Graphics.Blit(source, color, cornerMaterial, 0);
            }
            aberrationMaterial.SetFloat(EffectParameters.FringeStrength, fringeStrength);
            aberrationMaterial.SetFloat(EffectParameters.FringeSecondary, fringeSecondary);
            aberrationMaterial.SetVector(EffectParameters.FringeOffset, new Vector4(-fringeSampleDistance, fringeSampleDistance, 0, 0));
            aberrationMaterial.SetFloat(EffectParameters.DivisorReciprocal, DivisorReciprocal(aberrationDivisor));
            RenderTexture input = prepass ? color : source;
            input.wrapMode = TextureWrapMode.Clamp;
            Graphics.Blit(input, destination, aberrationMaterial, aberrationMode == 1 ? 2 : 1);
            RenderTexture.ReleaseTemporary(color);
            RenderTexture.ReleaseTemporary(blurred);
        }

        // Never a division by zero, whatever the stored divisor.
        internal static float DivisorReciprocal(float divisor) { return 1.0f / Mathf.Max(Mathf.Epsilon, divisor); }
    }
}
