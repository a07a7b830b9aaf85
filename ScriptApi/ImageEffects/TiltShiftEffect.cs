namespace KyvexEngine.ImageEffects
{
    // Blurs the image outside a sharp region: a horizontal band (mode 0) or
    // an ellipse round the centre (any other mode). Passes 2 x blurQuality
    // (band) and 2 x blurQuality + 1 (ellipse) blur; pass 6 composites a
    // blur made at 1 / 2^sizeShift of the size. Not run in edit mode.
    [RequiredComponent(typeof(Camera))]
    [ComponentMenu("Image Effects/Camera/Tilt Shift (Lens Blur)")]
    public class TiltShiftEffect : PostEffectBase
    {
        public int tiltShiftMode = 0;
        // 0, 1 or 2: the pass pair.
        public int blurQuality = 1;
        [FieldRange(0.0f, 15.0f)] public float sharpExtent = 1.0f;
        // Negative values reach the shader as 0.
        [FieldRange(0.0f, 25.0f)] public float blurSizeLimit = 5.0f;
        [FieldRange(0, 1)] public int sizeShift = 0;
        public Shader lensBlurShader;
        Material lensBlurMaterial;

        const int kCompositePass = 6;

        public override bool PrepareResources()
        {
            VerifySupport(true);
            lensBlurMaterial = PrepareMaterial(lensBlurShader, lensBlurMaterial);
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
            lensBlurMaterial.SetFloat(EffectParameters.BlurSize, Mathf.Max(blurSizeLimit, 0.0f));
            lensBlurMaterial.SetFloat(EffectParameters.BlurArea, sharpExtent);
            source.filterMode = FilterMode.Bilinear;
            RenderTexture target = destination;
            int shift = sizeShift & 31;
            if (sizeShift > 0)
            {
                target = BilinearTemporary(source.width >> shift, source.height >> shift, source.format);
            }
            int pass = blurQuality * 2 + (tiltShiftMode != 0 ? 1 : 0);
            Graphics.Blit(source, target, lensBlurMaterial, pass);
            if (sizeShift > 0)
            {
                lensBlurMaterial.SetTexture(EffectParameters.BlurredTexture, target);
                Graphics.Blit(source, destination, lensBlurMaterial, kCompositePass);
            }
            if (target != destination)
                RenderTexture.ReleaseTemporary(target);
        }
    }
}
