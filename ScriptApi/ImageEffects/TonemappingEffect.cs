namespace KyvexEngine.ImageEffects
{
    // Maps a high-dynamic-range camera image to displayable range with one of
    // seven operators: four fixed-exposure mappings and a user curve, each a
    // single pass, and two adaptive mappings that measure the image's
    // luminance through a chain of halvings down to 1 x 1 and let a persistent
    // 1 x 1 value drift towards it from frame to frame. That value is made on
    // the first adaptive frame and destroyed on disable, so the first frame
    // after enabling starts fresh. Needs half-float render targets.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Color Adjustments/Tonemapping")]
    public class TonemappingEffect : PostEffectBase
    {
        // The operators tonemapType selects.
        public const int ExposureA = 0;
        public const int UserCurve = 1;
        public const int ExposureB = 2;
        public const int ExposureC = 3;
        public const int ExposureHalf = 4;   // exposure at half strength
        public const int AdaptiveA = 5;
        public const int AdaptiveB = 6;

        public int tonemapType = ExposureC;
        // Side of the square the adaptive operators measure: a power of two, at least 2.
        public int measureSize = 256;
        public AnimationCurve mappingCurve = new AnimationCurve();
        Texture2D curveTexture;
        public float exposure = 1.5f;
        public float greyPoint = 0.4f;
        public float whiteLevel = 2.0f;
        public float adaptSpeed = 1.5f;
        public Shader operatorShader;
        Material operatorMaterial;
        RenderTexture adaptedLuminance;
        RenderTextureFormat adaptedLuminanceFormat = RenderTextureFormat.ARGBHalf;

        const float kMinimum = 0.001f;
        const int kSmallestMeasure = 2;

        public override bool PrepareResources()
        {
            VerifySupport(false, true);
            operatorMaterial = PrepareMaterial(operatorShader, operatorMaterial);
            if (!curveTexture && tonemapType == UserCurve)
            {
                curveTexture = new Texture2D(256, 1, TextureFormat.ARGB32, false, true);
                curveTexture.filterMode = FilterMode.Bilinear;
                curveTexture.wrapMode = TextureWrapMode.Clamp;
                curveTexture.hideFlags = HideFlags.DontSave;
            }
            if (!supported)
                WarnDisabled();
            return supported;
        }

        // Bakes the user curve over its range into the strip and answers the
        // reciprocal of the range. An empty curve becomes the default (0, 0) to (2, 1).
        public float BakeCurve()
        {
            if (mappingCurve == null || mappingCurve.length == 0)
                mappingCurve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(2, 1));
            float range = 1.0f;
            int keyCount = mappingCurve.length;
            if (keyCount > 0)
                range = mappingCurve.keys[keyCount - 1].time;
            for (float i = 0.0f; i <= 1.0f; i += 1.0f / 255.0f)
            {
                float c = mappingCurve.Evaluate(i * range);
                curveTexture.SetPixel((int)Mathf.Floor(i * 255.0f), 0, new Color(c, c, c, 1));
            }
            curveTexture.Apply();
            return 1.0f / range;
        }

        // True when it made the 1 x 1 adapted value now.
        public bool CreateAdaptedLuminance()
        {
            if (adaptedLuminance)
                return false;
            adaptedLuminanceFormat = EffectDevice.supportsFormat(RenderTextureFormat.RGHalf) ? RenderTextureFormat.RGHalf : RenderTextureFormat.ARGBHalf;
            adaptedLuminance = new RenderTexture(1, 1, 0, adaptedLuminanceFormat);
            adaptedLuminance.hideFlags = HideFlags.DontSave;
            return true;
        }

        protected virtual void OnDisable()
        {
            if (adaptedLuminance)
                DestroyImmediate(adaptedLuminance);
            adaptedLuminance = null;
            if (operatorMaterial)
                DestroyImmediate(operatorMaterial);
            operatorMaterial = null;
            if (curveTexture)
                DestroyImmediate(curveTexture);
            curveTexture = null;
        }

        [ImageEffectTransformsToLDR]
        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (!PrepareResources())
            {
                Graphics.Blit(source, destination);
                return;
            }
            exposure = Mathf.Max(exposure, kMinimum);
            switch (tonemapType)
            {
                case UserCurve:
                    operatorMaterial.SetFloat(EffectParameters.RangeScale, BakeCurve());
                    operatorMaterial.SetTexture(EffectParameters.CurveTexture, curveTexture);
                    Graphics.Blit(source, destination, operatorMaterial, 4);
                    return;
                case ExposureA:
                case ExposureB:
                case ExposureC:
                case ExposureHalf:
                    operatorMaterial.SetFloat(EffectParameters.ExposureAdjustment, tonemapType == ExposureHalf ? exposure * 0.5f : exposure);
                    Graphics.Blit(source, destination, operatorMaterial, FixedPass(tonemapType));
                    return;
            }
            Adaptive(source, destination);
        }

        static int FixedPass(int type)
        {
            switch (type)
            {
                case ExposureA: return 6;
                case ExposureB: return 5;
                case ExposureC: return 8;
                default: return 7;
            }
        }

        // Measures, adapts and maps; any operator outside the table is
        // measured, then copied with an error.
        void Adaptive(RenderTexture source, RenderTexture destination)
        {
            bool fresh = CreateAdaptedLuminance();
            // Below 2 the chain would be empty and the measurement unreadable.
            int side = Mathf.Max(measureSize, kSmallestMeasure);
            RenderTexture square = RenderTexture.GetTemporary(side, side, 0, adaptedLuminanceFormat);
            Graphics.Blit(source, square);
            int count = (int)(System.Math.Log(square.width) / System.Math.Log(2));
            RenderTexture[] chain = new RenderTexture[count];
            for (int k = 0, size = square.width / 2; k < count; ++k, size /= 2)
                chain[k] = RenderTexture.GetTemporary(size, size, 0, adaptedLuminanceFormat);
            Graphics.Blit(square, chain[0], operatorMaterial, 1);
            for (int k = 0; k + 1 < count; ++k)
            {
                if (tonemapType == AdaptiveB)
                    Graphics.Blit(chain[k], chain[k + 1], operatorMaterial, 9);
                else
                    Graphics.Blit(chain[k], chain[k + 1]);
            }
            adaptSpeed = Mathf.Max(adaptSpeed, kMinimum);
            operatorMaterial.SetFloat(EffectParameters.AdaptionSpeed, adaptSpeed);
            adaptedLuminance.MarkRestoreExpected();
            Graphics.Blit(chain[count - 1], adaptedLuminance, operatorMaterial, fresh ? 3 : 2);
            greyPoint = Mathf.Max(greyPoint, kMinimum);
            operatorMaterial.SetVector(EffectParameters.HdrParameters, new Vector4(greyPoint, greyPoint, greyPoint, whiteLevel * whiteLevel));
            operatorMaterial.SetTexture(EffectParameters.SmallLuminance, adaptedLuminance);
            if (tonemapType == AdaptiveA)
                Graphics.Blit(source, destination, operatorMaterial, 0);
            else if (tonemapType == AdaptiveB)
                Graphics.Blit(source, destination, operatorMaterial, 10);
            else
            {
                Debug.LogError("Unknown tonemapping operator " + tonemapType + ": the image is copied unchanged.");
                Graphics.Blit(source, destination);
            }
            for (int k = 0; k < count; ++k)
                RenderTexture.ReleaseTemporary(chain[k]);
            RenderTexture.ReleaseTemporary(square);
        }
    }
}
