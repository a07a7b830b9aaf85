namespace KyvexEngine.ImageEffects
{
    // Smooths jagged edges as a post-process with one of seven filters, each
    // with its own shader: 0 a supersampling-like blend, 1 a fast
    // approximate filter with edge thresholds, 2 and 3 two further fast
    // approximate filters, 4 a normal-filter blend (two passes to choose
    // from), 5 the fast approximate filter that decides whether the device
    // can run the effect, 6 a directional filter through one temporary. A
    // mode whose shader is missing or unsupported copies the image; only the
    // mode-5 shader switches the whole effect off.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Other/Antialiasing")]
    public class AntialiasingEffect : PostEffectBase
    {
        public int aaMode = 1;
        // Mode 4: pass 1 instead of pass 0.
        public bool secondPass = false;
        public float sampleScale = 0.2f;
        public float sampleRadius = 18.0f;
        public float minEdgeContrast = 0.05f;
        public float edgeContrast = 0.2f;
        public float edgeSharpen = 4.0f;
        // Mode 6: final pass 2 instead of pass 1.
        public bool sharpVariant = false;
        public Shader fxaaPreset3Shader;
        Material fxaaPreset3Material;
        public Shader dlaaShader;
        Material dlaaMaterial;
        public Shader nfaaShader;
        Material nfaaMaterial;
        public Shader fxaaIIShader;
        Material fxaaIIMaterial;
        public Shader fxaaIIIConsoleShader;
        Material fxaaIIIConsoleMaterial;
        public Shader ssaaShader;
        Material ssaaMaterial;
        public Shader fxaaPreset2Shader;
        Material fxaaPreset2Material;

        public override bool PrepareResources()
        {
            VerifySupport(false);
            fxaaIIMaterial = CreateMaterialFor(fxaaIIShader, fxaaIIMaterial);
            fxaaIIIConsoleMaterial = CreateMaterialFor(fxaaIIIConsoleShader, fxaaIIIConsoleMaterial);
            ssaaMaterial = CreateMaterialFor(ssaaShader, ssaaMaterial);
            fxaaPreset2Material = CreateMaterialFor(fxaaPreset2Shader, fxaaPreset2Material);
            nfaaMaterial = CreateMaterialFor(nfaaShader, nfaaMaterial);
            fxaaPreset3Material = CreateMaterialFor(fxaaPreset3Shader, fxaaPreset3Material);
            dlaaMaterial = CreateMaterialFor(dlaaShader, dlaaMaterial);
            // A missing mode-5 shader counts as unsupported.
            if (!fxaaPreset3Shader || !fxaaPreset3Shader.isSupported)
            {
                MarkUnsupported();
                WarnDisabled();
            }
            return supported;
        }

        public Material CurrentMaterial()
        {
            switch (aaMode)
            {
            case 0: return ssaaMaterial;
            case 1: return fxaaPreset2Material;
            case 2: return fxaaIIMaterial;
            case 3: return fxaaIIIConsoleMaterial;
            case 4: return nfaaMaterial;
            case 5: return fxaaPreset3Material;
            case 6: return dlaaMaterial;
            default: return null;
            }
        }

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Material material = PrepareResources() ? CurrentMaterial() : null;
            if (!material)
            {
                Graphics.Blit(source, destination);
                return;
            }
            switch (aaMode)
            {
            case 1:
                material.SetFloat(EffectParameters.EdgeThresholdMin, minEdgeContrast);
                material.SetFloat(EffectParameters.EdgeThreshold, edgeContrast);
                material.SetFloat(EffectParameters.EdgeSharpness, edgeSharpen);
                Graphics.Blit(source, destination, material);
                break;
            case 2:
                source.anisoLevel = 4;
                Graphics.Blit(source, destination, material);
                source.anisoLevel = 0;
                break;
            case 6:
            {
                source.anisoLevel = 0;
                RenderTexture edges = RenderTexture.GetTemporary(source.width, source.height);
                Graphics.Blit(source, edges, material, 0);
                Graphics.Blit(edges, destination, material, sharpVariant ? 2 : 1);
                RenderTexture.ReleaseTemporary(edges);
                break;
            }
            case 4:
                source.anisoLevel = 0;
                material.SetFloat(EffectParameters.OffsetScale, sampleScale);
                material.SetFloat(EffectParameters.BlurRadius, sampleRadius);
                Graphics.Blit(source, destination, material, secondPass ? 1 : 0);
                break;
            default:  // 0, 3 and 5: the material's passes as they are
                Graphics.Blit(source, destination, material);
                break;
            }
        }
    }
}
