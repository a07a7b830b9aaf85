namespace KyvexEngine.ImageEffects
{
    // Overlays a grain texture at a random offset every frame and a scratch
    // texture that jumps to a random place about scratchRate times a second,
    // with intensities drawn at random between their bounds, all from the
    // shared random generator in a fixed order. The secondary shader serves
    // when it is supported and primaryOnly is off.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Noise/Noise and Scratches")]
    public class NoiseAndScratchesEffect : MonoBehaviour
    {
        public bool primaryOnly = true;
        public bool secondaryUnsupported = false;
        public float grainStrengthMin = 0.1f;
        public float grainStrengthMax = 0.2f;
        public float grainTexelSize = 2.0f;
        public float scratchStrengthMin = 0.05f;
        public float scratchStrengthMax = 0.25f;
        public float scratchRate = 10.0f;
        public float scratchWobble = 0.01f;
        public Texture grainImage;
        public Texture scratchImage;
        public Shader primaryShader;
        public Shader secondaryShader;
        Material primaryMaterial;
        Material secondaryMaterial;
        float scratchHold = 0.0f;
        float scratchOffsetX, scratchOffsetY;

        protected virtual void Start()
        {
            if (!EffectDevice.supportsImageEffects())
            {
                enabled = false;
                return;
            }
            if (!primaryShader || !secondaryShader)
            {
                Debug.Log("Noise shaders are not set up! Disabling noise effect.");
                enabled = false;
                return;
            }
            if (!primaryShader.isSupported)
                enabled = false;
            else if (!secondaryShader.isSupported)
                secondaryUnsupported = true;
        }

        protected Material CurrentMaterial
        {
            get
            {
                if (!primaryMaterial && primaryShader)
                    primaryMaterial = PostEffectBase.NewMaterial(primaryShader, HideFlags.HideAndDontSave);
                if (!secondaryMaterial && !secondaryUnsupported && secondaryShader)
                    secondaryMaterial = PostEffectBase.NewMaterial(secondaryShader, HideFlags.HideAndDontSave);
                return secondaryUnsupported || primaryOnly ? primaryMaterial : secondaryMaterial;
            }
        }

        protected virtual void OnDisable()
        {
            if (primaryMaterial)
                DestroyImmediate(primaryMaterial);
            if (secondaryMaterial)
                DestroyImmediate(secondaryMaterial);
        }

        public void ClampSettings()
        {
            grainStrengthMin = Mathf.Clamp(grainStrengthMin, 0.0f, 5.0f);
            grainStrengthMax = Mathf.Clamp(grainStrengthMax, 0.0f, 5.0f);
            scratchStrengthMin = Mathf.Clamp(scratchStrengthMin, 0.0f, 5.0f);
            scratchStrengthMax = Mathf.Clamp(scratchStrengthMax, 0.0f, 5.0f);
            scratchRate = Mathf.Clamp(scratchRate, 1.0f, 30.0f);
            scratchWobble = Mathf.Clamp(scratchWobble, 0.0f, 1.0f);
            grainTexelSize = Mathf.Clamp(grainTexelSize, 0.1f, 50.0f);
        }

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            ClampSettings();
            Material material = CurrentMaterial;
            // Without a shader's material or without both textures the frame is a copy.
            if (!material || !grainImage || !scratchImage)
            {
                Graphics.Blit(source, destination);
                return;
            }
            if (scratchHold <= 0.0f)
            {
                scratchHold = Random.value * 2.0f / scratchRate;
                scratchOffsetX = Random.value;
                scratchOffsetY = Random.value;
            }
            scratchHold -= Time.deltaTime;
            material.SetTexture(EffectParameters.GrainTexture, grainImage);
            material.SetTexture(EffectParameters.ScratchTexture, scratchImage);
            float grainScale = 1.0f / grainTexelSize;
            material.SetVector(EffectParameters.GrainOffsetScale,
                               new Vector4(Random.value, Random.value, (float)Screen.width / grainImage.width * grainScale,
                                           (float)Screen.height / grainImage.height * grainScale));
            material.SetVector(EffectParameters.ScratchOffsetScale,
                               new Vector4(scratchOffsetX + Random.value * scratchWobble, scratchOffsetY + Random.value * scratchWobble,
                                           (float)Screen.width / scratchImage.width, (float)Screen.height / scratchImage.height));
            material.SetVector(EffectParameters.Intensity,
                               new Vector4(Random.Range(grainStrengthMin, grainStrengthMax), Random.Range(scratchStrengthMin, scratchStrengthMax), 0, 0));
            Graphics.Blit(source, destination, material);
        }
    }
}
