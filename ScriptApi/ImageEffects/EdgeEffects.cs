namespace KyvexEngine.ImageEffects
{
    // Darkens creases: the full-resolution depth against a blurred
    // half-resolution copy of it, by `intensity`.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Edge Detection/Crease Shading")]
    public class CreaseShadingEffect : PostEffectBase
    {
        public float intensity = 0.5f;
        // Blur iterations of the half-resolution depth.
        public int smoothingSteps = 1;
        public float smoothingSpread = 1.0f;
        public Shader blurShader;
        Material blurMaterial;
        public Shader depthFetchShader;
        Material depthFetchMaterial;
        public Shader creaseApplyShader;
        Material creaseApplyMaterial;

        const float kUnit = 1.0f / 512.0f;

        public override bool PrepareResources()
        {
            VerifySupport(true);
            blurMaterial = PrepareMaterial(blurShader, blurMaterial);
            depthFetchMaterial = PrepareMaterial(depthFetchShader, depthFetchMaterial);
            creaseApplyMaterial = PrepareMaterial(creaseApplyShader, creaseApplyMaterial);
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
            RenderTexture full = RenderTexture.GetTemporary(width, height, 0);
            RenderTexture low = RenderTexture.GetTemporary(width / 2, height / 2, 0);
            Graphics.Blit(source, full, depthFetchMaterial);
            Graphics.Blit(full, low);
            for (int i = 0; i < smoothingSteps; ++i)
            {
                RenderTexture low2 = RenderTexture.GetTemporary(width / 2, height / 2, 0);
                blurMaterial.SetVector(EffectParameters.SeparableOffsets, new Vector4(0, smoothingSpread * kUnit, 0, 0));
                Graphics.Blit(low, low2, blurMaterial);
                RenderTexture.ReleaseTemporary(low);
                low = RenderTexture.GetTemporary(width / 2, height / 2, 0);
                blurMaterial.SetVector(EffectParameters.SeparableOffsets, new Vector4(smoothingSpread * kUnit / aspect, 0, 0, 0));
                Graphics.Blit(low2, low, blurMaterial);
                RenderTexture.ReleaseTemporary(low2);
            }
            creaseApplyMaterial.SetTexture(EffectParameters.FullDepth, full);
            creaseApplyMaterial.SetTexture(EffectParameters.BlurredDepth, low);
            creaseApplyMaterial.SetFloat(EffectParameters.Strength, intensity);
            Graphics.Blit(source, destination, creaseApplyMaterial);
            RenderTexture.ReleaseTemporary(full);
            RenderTexture.ReleaseTemporary(low);
        }
    }

    // Outlines discontinuities with one of five filters, the mode being the
    // pass: 0 and 1 over depth and normals (triangle depth-normals, Roberts
    // cross), 2 and 3 over depth (Sobel, scharr-like), 4 over the colour
    // image's luminance. Depth-texture bits are requested for the mode and
    // only ever added. Runs after the opaque geometry.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Edge Detection/Edge Detection")]
    public class EdgeDetectionEffect : PostEffectBase
    {
        public int detectMode = 3;
        public float depthWeight = 1.0f;
        public float normalWeight = 1.0f;
        public float colourThreshold = 0.2f;
        public float edgePower = 1.0f;
        public float sampleStep = 1.0f;
        public float edgeOnlyBlend = 0.0f;
        public Color backgroundColor = Color.white;
        public Shader edgeDetectShader;
        Material edgeDetectMaterial;
        int lastMode = 3;

        public override bool PrepareResources()
        {
            VerifySupport(true);
            edgeDetectMaterial = PrepareMaterial(edgeDetectShader, edgeDetectMaterial);
            if (detectMode != lastMode)
                RequestDepthTextures();
            lastMode = detectMode;
            if (!supported)
                WarnDisabled();
            return supported;
        }

        public void RequestDepthTextures()
        {
            Camera camera = GetComponent<Camera>();
            if (detectMode == 0 || detectMode == 1)
                camera.depthTextureMode |= DepthTextureMode.DepthNormals;
            else if (detectMode == 2 || detectMode == 3)
                camera.depthTextureMode |= DepthTextureMode.Depth;
        }

        protected override void Start() { lastMode = detectMode; }

        protected override void OnEnable()
        {
            base.OnEnable();
            RequestDepthTextures();
        }

        [ImageEffectOpaque]
        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (!PrepareResources())
            {
                Graphics.Blit(source, destination);
                return;
            }
            edgeDetectMaterial.SetVector(EffectParameters.Sensitivity, new Vector4(depthWeight, normalWeight, 1.0f, normalWeight));
            edgeDetectMaterial.SetFloat(EffectParameters.EdgesOnly, edgeOnlyBlend);
            edgeDetectMaterial.SetFloat(EffectParameters.SampleDistance, sampleStep);
            edgeDetectMaterial.SetColor(EffectParameters.BackgroundColour, backgroundColor);
            edgeDetectMaterial.SetFloat(EffectParameters.Exponent, edgePower);
            edgeDetectMaterial.SetFloat(EffectParameters.LuminanceThreshold, colourThreshold);
            Graphics.Blit(source, destination, edgeDetectMaterial, detectMode);
        }
    }
}
