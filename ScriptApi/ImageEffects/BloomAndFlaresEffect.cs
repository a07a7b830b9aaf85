namespace KyvexEngine.ImageEffects
{
    // The older bloom: a bright pass at quarter size (the source alpha masking
    // it by alphaMaskAmount), widening separable blurs, optional lens flares
    // (tinted, stretched, or both) and a composite over the image. Three
    // quarter-size targets A, B and C carry the work.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Bloom and Glow/BloomAndFlares (3.5, Deprecated)")]
    public class BloomAndFlaresEffect : PostEffectBase
    {
        public int tuningLevel = 0;
        public int blendPass = 1;
        // 0 automatic, 1 on, other values off.
        public int hdrMode = 0;
        public bool useHdr = false;
        public float blurSpread = 1.5f;
        public float alphaMaskAmount = 0.5f;
        public float intensity = 1.0f;
        public float threshold = 0.5f;
        // Raised to 1 when below 1 (stored); no upper limit.
        public int blurRepeats = 2;
        public bool flaresEnabled = false;
        public int flareBlurRepeats = 2;
        // 0 tinted, 1 stretched, other values stretched and tinted.
        public int flareMode = 1;
        public float stretchWidth = 3.5f;
        public float flareIntensity = 1.0f;
        public float flareThreshold = 0.3f;
        public Color flareTintA = new Color(0.4f, 0.4f, 0.8f, 0.75f);
        public Color flareTintB = new Color(0.4f, 0.8f, 0.8f, 0.75f);
        public Color flareTintC = new Color(0.8f, 0.4f, 0.8f, 0.75f);
        public Color flareTintD = new Color(0.8f, 0.4f, 0.0f, 0.75f);
        public Texture flareMask;
        public Shader lensFlareShader;
        Material lensFlareMaterial;
        public Shader vignetteShader;
        Material vignetteMaterial;
        public Shader separableBlurShader;
        Material separableBlurMaterial;
        public Shader addBrightStuffShader;
        Material addBrightStuffMaterial;
        public Shader compositeShader;
        Material compositeMaterial;
        public Shader stretchedFlaresShader;
        Material stretchedFlaresMaterial;
        public Shader brightPassShader;
        Material brightPassMaterial;

        const float kUnit = 1.0f / 512.0f;
        // Thresholds reach the shaders as 1 / (1 - t): kept below 1 so that
        // no infinity does.
        internal const float kHighestThreshold = 0.9999f;

        public override bool PrepareResources()
        {
            VerifySupport(false);
            compositeMaterial = PrepareMaterial(compositeShader, compositeMaterial);
            lensFlareMaterial = PrepareMaterial(lensFlareShader, lensFlareMaterial);
            vignetteMaterial = PrepareMaterial(vignetteShader, vignetteMaterial);
            separableBlurMaterial = PrepareMaterial(separableBlurShader, separableBlurMaterial);
            addBrightStuffMaterial = PrepareMaterial(addBrightStuffShader, addBrightStuffMaterial);
            stretchedFlaresMaterial = PrepareMaterial(stretchedFlaresShader, stretchedFlaresMaterial);
            brightPassMaterial = PrepareMaterial(brightPassShader, brightPassMaterial);
            if (!supported)
                WarnDisabled();
            return supported;
        }

        // The bright pass's (t, 1 / (1 - t)) outside HDR, with t inside [0, 1).
        internal static Vector4 ThresholdVector(float threshold, bool hdr)
        {
            if (hdr)
                return new Vector4(threshold, 1.0f, 0, 0);
            float t = Mathf.Min(threshold, kHighestThreshold);
            return new Vector4(t, 1.0f / (1.0f - t), 0, 0);
        }

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (!PrepareResources())
            {
                Graphics.Blit(source, destination);
                return;
            }
            useHdr = (hdrMode == 0 ? source.format == RenderTextureFormat.ARGBHalf && GetComponent<Camera>().hdr : hdrMode == 1) &&
                     hdrTargetsSupported;
            int finalPass = useHdr ? 1 : blendPass;
            RenderTextureFormat format = useHdr ? RenderTextureFormat.ARGBHalf : RenderTextureFormat.Default;
            int width = source.width, height = source.height;
            float aspect = (float)width / (float)height;

            RenderTexture half = RenderTexture.GetTemporary(width / 2, height / 2, 0, format);
            RenderTexture a = RenderTexture.GetTemporary(width / 4, height / 4, 0, format);
            RenderTexture b = RenderTexture.GetTemporary(width / 4, height / 4, 0, format);
            RenderTexture c = RenderTexture.GetTemporary(width / 4, height / 4, 0, format);
            Graphics.Blit(source, half, compositeMaterial, 2);
            Graphics.Blit(half, a, compositeMaterial, 2);
            RenderTexture.ReleaseTemporary(half);

            ExtractBright(threshold, alphaMaskAmount, a, b);
            a.DiscardContents();
            if (blurRepeats < 1)
                blurRepeats = 1;
            for (int i = 0; i < blurRepeats; ++i)
            {
                float spread = (1.0f + i * 0.5f) * blurSpread;
                separableBlurMaterial.SetVector(EffectParameters.SeparableOffsets, new Vector4(0, spread * kUnit, 0, 0));
                RenderTexture from = i == 0 ? b : a;
                Graphics.Blit(from, c, separableBlurMaterial);
                from.DiscardContents();
                separableBlurMaterial.SetVector(EffectParameters.SeparableOffsets, new Vector4(spread / aspect * kUnit, 0, 0, 0));
                Graphics.Blit(c, a, separableBlurMaterial);
                c.DiscardContents();
            }
            if (flaresEnabled)
            {
                if (flareMode == 0)
                {
                    ExtractBright(flareThreshold, 0.0f, a, c);
                    a.DiscardContents();
                    ApplyFlareMask(0.975f, c, b);
                    c.DiscardContents();
                    TintFlares(b, a);
                }
                else
                {
                    StretchedFlares(a, b, c, aspect);
                }
                b.DiscardContents();
            }
            compositeMaterial.SetFloat(EffectParameters.Intensity, intensity);
            compositeMaterial.SetTexture(EffectParameters.ColourBuffer, source);
            Graphics.Blit(a, destination, compositeMaterial, finalPass);
            RenderTexture.ReleaseTemporary(a);
            RenderTexture.ReleaseTemporary(b);
            RenderTexture.ReleaseTemporary(c);
        }

        void StretchedFlares(RenderTexture a, RenderTexture b, RenderTexture c, float aspect)
        {
            stretchedFlaresMaterial.SetVector(EffectParameters.ThresholdVector, ThresholdVector(flareThreshold, false));
            stretchedFlaresMaterial.SetVector(EffectParameters.FlareColour, flareTintA * flareTintA.a * flareIntensity);
            // The stretched flares start from the blurred bloom in A, as the tinted ones do.
            Graphics.Blit(a, b, stretchedFlaresMaterial, 2);
            c.DiscardContents();
            Graphics.Blit(b, c, stretchedFlaresMaterial, 3);
            b.DiscardContents();
            stretchedFlaresMaterial.SetVector(EffectParameters.SeparableOffsets, new Vector4(blurSpread / aspect * kUnit, 0, 0, 0));
            Stretch(stretchWidth, c, b);
            Stretch(2.0f * stretchWidth, b, c);
            Stretch(4.0f * stretchWidth, c, b);
            for (int i = 0; i < flareBlurRepeats; ++i)
            {
                separableBlurMaterial.SetVector(EffectParameters.SeparableOffsets, new Vector4(2.0f * stretchWidth / aspect * kUnit, 0, 0, 0));
                Graphics.Blit(b, c, separableBlurMaterial);
                b.DiscardContents();
                Graphics.Blit(c, b, separableBlurMaterial);
                c.DiscardContents();
            }
            if (flareMode != 1)
            {
                ApplyFlareMask(1.0f, b, c);
                b.DiscardContents();
                TintFlares(c, b);
                c.DiscardContents();
            }
            AddOnto(1.0f, b, a);
        }

        void Stretch(float width, RenderTexture from, RenderTexture to)
        {
            stretchedFlaresMaterial.SetFloat(EffectParameters.StretchWidth, width);
            Graphics.Blit(from, to, stretchedFlaresMaterial, 1);
            from.DiscardContents();
        }

        void ExtractBright(float t, float maskAmount, RenderTexture from, RenderTexture to)
        {
            brightPassMaterial.SetVector(EffectParameters.BrightThreshold, ThresholdVector(t, useHdr));
            brightPassMaterial.SetFloat(EffectParameters.MaskAmount, maskAmount);
            Graphics.Blit(from, to, brightPassMaterial);
        }

        void ApplyFlareMask(float amount, RenderTexture from, RenderTexture to)
        {
            if (flareMask)
            {
                compositeMaterial.SetTexture(EffectParameters.ColourBuffer, flareMask);
                Graphics.Blit(from, to, compositeMaterial, 3);
            }
            else
            {
                vignetteMaterial.SetFloat(EffectParameters.VignetteAmount, amount);
                Graphics.Blit(from, to, vignetteMaterial);
            }
        }

        void TintFlares(RenderTexture from, RenderTexture to)
        {
            Color[] tints = { flareTintA, flareTintB, flareTintC, flareTintD };
            for (int i = 0; i < 4; ++i)
                lensFlareMaterial.SetVector(EffectParameters.FlareTints[i], tints[i] * flareIntensity);
            Graphics.Blit(from, to, lensFlareMaterial);
        }

        void AddOnto(float value, RenderTexture from, RenderTexture to)
        {
            addBrightStuffMaterial.SetFloat(EffectParameters.Intensity, value);
            Graphics.Blit(from, to, addBrightStuffMaterial);
        }
    }
}
