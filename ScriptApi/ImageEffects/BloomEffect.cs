namespace KyvexEngine.ImageEffects
{
    // Makes bright parts glow: what is brighter than the threshold is taken
    // at quarter size, blurred in widening separable passes, optionally given
    // lens flares (tinted, stretched, or both), and composited over the image
    // with a chosen blend pass (add in HDR). Pass numbers: composite 0 screen,
    // 1 add, 2 four-tap downsample, 3 mask multiply, 6 box downsample, 7 mask
    // in place, 9 add onto, 10 accumulate; blur-and-flares 1 stretch, 2 flare
    // threshold, 3 copy, 4 separable blur; bright pass 0 one threshold, 1 per
    // channel.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Bloom and Glow/Bloom")]
    public class BloomEffect : PostEffectBase
    {
        public int tuningLevel = 0;
        public int blendPass = 1;
        // 0 automatic, 1 on, 2 off.
        public int hdrMode = 0;
        public bool useHdr = false;
        public float blurSpread = 2.5f;
        // 0 fast, above 0 full.
        public int qualityLevel = 1;
        public float intensity = 0.5f;
        public float threshold = 0.5f;
        public Color thresholdColor = Color.white;
        // Clamped to 1..10 every frame and stored back.
        public int blurRepeats = 2;
        public int flareBlurRepeats = 2;
        public float flareAngle = 0.0f;
        // 0 tinted, 1 stretched, 2 stretched and tinted.
        public int flareMode = 1;
        public float stretchWidth = 2.5f;
        public float flareIntensity = 0.0f;
        public float flareThreshold = 0.3f;
        public float flareSaturation = 0.75f;
        public Color flareTintA = new Color(0.4f, 0.4f, 0.8f, 0.75f);
        public Color flareTintB = new Color(0.4f, 0.8f, 0.8f, 0.75f);
        public Color flareTintC = new Color(0.8f, 0.4f, 0.8f, 0.75f);
        public Color flareTintD = new Color(0.8f, 0.4f, 0.0f, 0.75f);
        public Texture flareMask;
        public Shader lensFlareShader;
        Material lensFlareMaterial;
        public Shader compositeShader;
        Material compositeMaterial;
        public Shader blurAndFlaresShader;
        Material blurAndFlaresMaterial;
        public Shader brightPassShader;
        Material brightPassMaterial;

        const float kUnit = 1.0f / 512.0f;
        const int kMaxBlurRepeats = 10;

        public override bool PrepareResources()
        {
            VerifySupport(false);
            compositeMaterial = PrepareMaterial(compositeShader, compositeMaterial);
            lensFlareMaterial = PrepareMaterial(lensFlareShader, lensFlareMaterial);
            blurAndFlaresMaterial = PrepareMaterial(blurAndFlaresShader, blurAndFlaresMaterial);
            brightPassMaterial = PrepareMaterial(brightPassShader, brightPassMaterial);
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
            useHdr = (hdrMode == 0 ? source.format == RenderTextureFormat.ARGBHalf && GetComponent<Camera>().hdr : hdrMode == 1) &&
                     hdrTargetsSupported;
            int finalPass = useHdr ? 1 : blendPass;
            RenderTextureFormat format = useHdr ? RenderTextureFormat.ARGBHalf : RenderTextureFormat.Default;
            int width = source.width, height = source.height;
            float aspect = (float)width / (float)height;
            int qw = width / 4, qh = height / 4;

            RenderTexture quarter = RenderTexture.GetTemporary(qw, qh, 0, format);
            RenderTexture half = RenderTexture.GetTemporary(width / 2, height / 2, 0, format);
            if (qualityLevel > 0)
            {
                Graphics.Blit(source, half, compositeMaterial, 2);
                RenderTexture quarter2 = RenderTexture.GetTemporary(qw, qh, 0, format);
                Graphics.Blit(half, quarter2, compositeMaterial, 2);
                Graphics.Blit(quarter2, quarter, compositeMaterial, 6);
                RenderTexture.ReleaseTemporary(quarter2);
            }
            else
            {
                Graphics.Blit(source, half);
                Graphics.Blit(half, quarter, compositeMaterial, 6);
            }
            RenderTexture.ReleaseTemporary(half);

            RenderTexture bloom = RenderTexture.GetTemporary(qw, qh, 0, format);
            ExtractBrightColor(thresholdColor * threshold, quarter, bloom);
            blurRepeats = Mathf.Clamp(blurRepeats, 1, kMaxBlurRepeats);
            for (int i = 0; i < blurRepeats; ++i)
            {
                float spread = (1.0f + i * 0.25f) * blurSpread;
                RenderTexture blurred = RenderTexture.GetTemporary(qw, qh, 0, format);
                blurAndFlaresMaterial.SetVector(EffectParameters.BlurOffsets, new Vector4(0, spread * kUnit, 0, 0));
                Graphics.Blit(bloom, blurred, blurAndFlaresMaterial, 4);
                RenderTexture.ReleaseTemporary(bloom);
                bloom = RenderTexture.GetTemporary(qw, qh, 0, format);
                blurAndFlaresMaterial.SetVector(EffectParameters.BlurOffsets, new Vector4(spread / aspect * kUnit, 0, 0, 0));
                Graphics.Blit(blurred, bloom, blurAndFlaresMaterial, 4);
                RenderTexture.ReleaseTemporary(blurred);
                if (qualityLevel > 0)
                {
                    if (i == 0)
                    {
                        ClearTarget(quarter);
                        Graphics.Blit(bloom, quarter);
                    }
                    else
                    {
                        quarter.MarkRestoreExpected();
                        Graphics.Blit(bloom, quarter, compositeMaterial, 10);
                    }
                }
            }
            if (qualityLevel > 0)
            {
                ClearTarget(bloom);
                Graphics.Blit(quarter, bloom, compositeMaterial, 6);
            }
            if (flareIntensity > Mathf.Epsilon)
                Flares(bloom, quarter, aspect, format);

            compositeMaterial.SetFloat(EffectParameters.Intensity, intensity);
            compositeMaterial.SetTexture(EffectParameters.ColourBuffer, source);
            if (qualityLevel > 0)
            {
                RenderTexture up = RenderTexture.GetTemporary(width / 2, height / 2, 0, format);
                Graphics.Blit(bloom, up);
                Graphics.Blit(up, destination, compositeMaterial, finalPass);
                RenderTexture.ReleaseTemporary(up);
            }
            else
            {
                Graphics.Blit(bloom, destination, compositeMaterial, finalPass);
            }
            RenderTexture.ReleaseTemporary(quarter);
            RenderTexture.ReleaseTemporary(bloom);
        }

        // The flares of the blurred bloom image, added onto it; `quarter` is
        // the quarter-size work target.
        void Flares(RenderTexture bloom, RenderTexture quarter, float aspect, RenderTextureFormat format)
        {
            RenderTexture flares = RenderTexture.GetTemporary(quarter.width, quarter.height, 0, format);
            if (flareMode == 0)
            {
                ExtractBright(flareThreshold, bloom, flares);
                if (qualityLevel > 0)
                {
                    blurAndFlaresMaterial.SetVector(EffectParameters.BlurOffsets, new Vector4(0, 1.5f / quarter.height, 0, 0));
                    ClearTarget(quarter);
                    Graphics.Blit(flares, quarter, blurAndFlaresMaterial, 4);
                    blurAndFlaresMaterial.SetVector(EffectParameters.BlurOffsets, new Vector4(1.5f / quarter.width, 0, 0, 0));
                    ClearTarget(flares);
                    Graphics.Blit(quarter, flares, blurAndFlaresMaterial, 4);
                }
                ApplyFlareMask(flares, flares);
                TintFlares(flares, bloom);
            }
            else
            {
                float c = Mathf.Cos(flareAngle), s = Mathf.Sin(flareAngle);
                blurAndFlaresMaterial.SetVector(EffectParameters.BlurOffsets, new Vector4(c, s, 0, 0));
                blurAndFlaresMaterial.SetVector(EffectParameters.ThresholdVector, new Vector4(flareThreshold, 1.0f, 0, 0));
                blurAndFlaresMaterial.SetVector(EffectParameters.FlareColour, flareTintA * flareTintA.a * flareIntensity);
                blurAndFlaresMaterial.SetFloat(EffectParameters.Saturation, flareSaturation);
                // The stretched flares start from the blurred bloom image, as the tinted ones do.
                quarter.DiscardContents();
                Graphics.Blit(bloom, quarter, blurAndFlaresMaterial, 2);
                flares.DiscardContents();
                Graphics.Blit(quarter, flares, blurAndFlaresMaterial, 3);
                float k = stretchWidth / aspect * kUnit;
                blurAndFlaresMaterial.SetVector(EffectParameters.BlurOffsets, new Vector4(c * k, s * k, 0, 0));
                Stretch(flares, quarter, stretchWidth);
                Stretch(quarter, flares, 2.0f * stretchWidth);
                Stretch(flares, quarter, 4.0f * stretchWidth);
                for (int i = 0; i < flareBlurRepeats; ++i)
                {
                    float k2 = 2.0f * stretchWidth / aspect * kUnit;
                    blurAndFlaresMaterial.SetVector(EffectParameters.BlurOffsets, new Vector4(c * k2, s * k2, 0, 0));
                    flares.DiscardContents();
                    Graphics.Blit(quarter, flares, blurAndFlaresMaterial, 4);
                    blurAndFlaresMaterial.SetVector(EffectParameters.BlurOffsets, new Vector4(c * k2, s * k2, 0, 0));
                    quarter.DiscardContents();
                    Graphics.Blit(flares, quarter, blurAndFlaresMaterial, 4);
                }
                if (flareMode != 1)
                {
                    ApplyFlareMask(quarter, flares);
                    TintFlares(flares, quarter);
                }
                AddOnto(1.0f, quarter, bloom);
            }
            RenderTexture.ReleaseTemporary(flares);
        }

        void Stretch(RenderTexture from, RenderTexture to, float width)
        {
            blurAndFlaresMaterial.SetFloat(EffectParameters.StretchWidth, width);
            to.DiscardContents();
            Graphics.Blit(from, to, blurAndFlaresMaterial, 1);
        }

        static void ClearTarget(RenderTexture target)
        {
            RenderTexture.active = target;
            GL.Clear(false, true, Color.black);
        }

        void ExtractBrightColor(Color thresholdColour, RenderTexture from, RenderTexture to)
        {
            brightPassMaterial.SetVector(EffectParameters.ThresholdVector, thresholdColour);
            Graphics.Blit(from, to, brightPassMaterial, 1);
        }

        void ExtractBright(float value, RenderTexture from, RenderTexture to)
        {
            brightPassMaterial.SetVector(EffectParameters.ThresholdVector, new Vector4(value, value, value, value));
            Graphics.Blit(from, to, brightPassMaterial, 0);
        }

        void ApplyFlareMask(RenderTexture from, RenderTexture to)
        {
            if (flareMask)
            {
                compositeMaterial.SetTexture(EffectParameters.ColourBuffer, flareMask);
                to.MarkRestoreExpected();
                if (from == to)
                    Graphics.Blit(null, to, compositeMaterial, 7);
                else
                    Graphics.Blit(from, to, compositeMaterial, 3);
            }
            else if (from != to)
            {
                ClearTarget(to);
                Graphics.Blit(from, to);
            }
        }

        void TintFlares(RenderTexture from, RenderTexture to)
        {
            Color[] tints = { flareTintA, flareTintB, flareTintC, flareTintD };
            for (int i = 0; i < 4; ++i)
                lensFlareMaterial.SetVector(EffectParameters.FlareTints[i], tints[i] * flareIntensity);
            to.MarkRestoreExpected();
            Graphics.Blit(from, to, lensFlareMaterial);
        }

        void AddOnto(float value, RenderTexture from, RenderTexture to)
        {
            compositeMaterial.SetFloat(EffectParameters.Intensity, value);
            to.MarkRestoreExpected();
            Graphics.Blit(from, to, compositeMaterial, 9);
        }
    }
}
